// glib's headers name struct members "signals"; keep Qt out of this file.
#include "settings/secretkeystore.h"

#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace zelto {

namespace {

constexpr auto kAnswerTimeout = std::chrono::seconds(4);
constexpr auto kCancelGrace = std::chrono::seconds(1);
const char* const kPurpose = "password-protection";

const SecretSchema* keySchema()
{
    static const SecretSchema s_schema = {"org.tavosoftware.zelto.key", SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}, 0, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s_schema;
}

// One call to the service on a thread of its own, so it can be abandoned when it does not answer.
// The state is shared, because an abandoned call may still finish after the caller has gone.
// Completion is signalled through a future, whose atomics the thread sanitizer follows.
struct PendingCall {
    std::promise<void> finished;
    bool bOk = false;
    bool bFound = false;
    std::string sResult;
    GCancellable* pCancel = g_cancellable_new();
    ~PendingCall() { g_object_unref(pCancel); }
};

using ServiceCall = std::function<void(PendingCall&)>;

bool runWithTimeout(const ServiceCall& call, std::shared_ptr<PendingCall>& pCall)
{
    pCall = std::make_shared<PendingCall>();
    std::future<void> finished = pCall->finished.get_future();
    std::thread worker([pCall, call] {
        call(*pCall);
        pCall->finished.set_value();
    });
    if (finished.wait_for(kAnswerTimeout) != std::future_status::ready) {
        g_cancellable_cancel(pCall->pCancel);
        if (finished.wait_for(kCancelGrace) != std::future_status::ready) {
            worker.detach(); // it owns its share of the state and ends whenever the bus lets it
            return false;
        }
    }
    worker.join();
    return pCall->bOk;
}

bool socketExists(const std::string& sPath)
{
    struct stat info { };
    return ::stat(sPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

bool SecretKeyStore::sessionBusConfigured()
{
    const char* pAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (pAddress && *pAddress)
        return true;
    // Without an address GLib would try the runtime folder's socket, then launch a bus of its own.
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    return pRuntime && *pRuntime && socketExists(std::string(pRuntime) + "/bus");
}

SecretKeyStore::Answer SecretKeyStore::lookup(std::string& sKeyText)
{
    if (!sessionBusConfigured())
        return Answer::Unavailable;
    std::shared_ptr<PendingCall> pCall;
    const bool bOk = runWithTimeout(
        [](PendingCall& state) {
            GError* pError = nullptr;
            gchar* pText =
                secret_password_lookup_sync(keySchema(), state.pCancel, &pError, "purpose", kPurpose, nullptr);
            state.bOk = (pError == nullptr);
            if (pText) {
                state.bFound = true;
                state.sResult = pText;
                secret_password_free(pText);
            }
            if (pError)
                g_error_free(pError);
        },
        pCall);
    if (!bOk)
        return Answer::Unavailable;
    if (!pCall->bFound)
        return Answer::Missing;
    sKeyText = pCall->sResult;
    return Answer::Found;
}

bool SecretKeyStore::store(const std::string& sKeyText)
{
    if (!sessionBusConfigured())
        return false;
    std::shared_ptr<PendingCall> pCall;
    return runWithTimeout(
        [sKeyText](PendingCall& state) {
            GError* pError = nullptr;
            state.bOk = secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, "zelto password key",
                sKeyText.c_str(), state.pCancel, &pError, "purpose", kPurpose, nullptr);
            if (pError) {
                state.bOk = false;
                g_error_free(pError);
            }
        },
        pCall);
}

} // namespace zelto
