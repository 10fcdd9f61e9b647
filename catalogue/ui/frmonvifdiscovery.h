#pragma once

#include "onvif/onvifclient.h"
#include "onvif/onvifdiscovery.h"

#include <QDialog>
#include <QPointer>

#include <deque>
#include <functional>
#include <vector>

class QLabel;
class QNetworkAccessManager;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelto {
class TCameraQuery;
}

struct TFrmOnvifDiscoveryForm {
    QLabel* LStatus = nullptr;
    QTreeWidget* DeviceList = nullptr;
    QLineEdit* EUser = nullptr;
    QLineEdit* EPassword = nullptr;
    QPushButton* BLogin = nullptr;
    QPushButton* BSearchAgain = nullptr;
    QPushButton* BImport = nullptr;
    QPushButton* BClose = nullptr;
};

// Finds the cameras on the local network and adds the chosen ones to the catalogue. Each found device
// is listed as its answer arrives; the user and password typed in go to every device, or to the
// selected ones only (a device that refused them gets others that way). All devices share one network
// access and at most kRequestsAtOnce of them talk at a time, however many answered.
class TFrmOnvifDiscovery : public QDialog, private TFrmOnvifDiscoveryForm {
    Q_OBJECT
public:
    enum Column { AddressColumn, NameColumn, ModelColumn, StateColumn };
    static constexpr int kRequestsAtOnce = 8;

    TFrmOnvifDiscovery(zelto::TCameraQuery& query, QWidget* parent);
    ~TFrmOnvifDiscovery() override;

    void Search();
    static QString Caption();

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class TState { Found, LoggingIn, Ready, Refused, Failed, Importing, Imported };
    struct Device {
        zelto::TOnvifProbeMatch match;
        zelto::TOnvifClient* client = nullptr;
        QTreeWidgetItem* item = nullptr;
        TState state = TState::Found;
        QString user;
        QString password;
        QString model;
    };

    void CreateComponents();
    void DeviceFound(const zelto::TOnvifProbeMatch& match);
    void SearchFinished(int nFound);
    void BLoginClick();
    void BImportClick();
    void Login(Device& device);
    void Import(Device& device);
    void Imported(const zelto::TOnvifClient* client, const zelto::Result<QList<zelto::TOnvifProfile>>& profiles);
    using Work = std::function<void(std::function<void()> fnDone)>;
    // Runs fnWork for the device's client once fewer than kRequestsAtOnce run; fnDone ends it.
    void RunLimited(zelto::TOnvifClient* client, Work fnWork);
    void RunWaiting();
    static bool Reachable(const Device& device) { return !device.match.xaddrs.isEmpty(); }
    bool InCatalogue(const Device& device) const;
    void SetState(Device& device, TState eState, const QString& sReason = QString());
    void Fail(Device& device, TState eState, const QString& sReason);
    Device* DeviceOf(const zelto::TOnvifClient* client);

    zelto::TCameraQuery& m_cQuery;
    zelto::TOnvifDiscovery m_cDiscovery;
    QNetworkAccessManager* m_pNetwork;
    std::vector<Device> m_yDevices;
    std::deque<std::pair<QPointer<zelto::TOnvifClient>, Work>> m_yWaiting;
    int m_nRunning = 0;
    int m_nSearch = 0; // which search the running work belongs to
    bool m_bShownOnce = false;
};
