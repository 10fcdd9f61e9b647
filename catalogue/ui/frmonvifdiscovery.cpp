/*
 * Lists the cameras that answer a network search, logs in to them and adds the ticked ones to the
 * catalogue. A device goes from found through login to ready, and from there through import to
 * imported; a refusal or failure leaves it where another login can be tried. Logins and stream
 * reads pass through one queue that limits how many run at once. Their answers come later, so they
 * look their device up again by its client, and a new search drops devices, queue and running
 * count together.
 */
#include "catalogue/ui/frmonvifdiscovery.h"

#include "catalogue/cameraquery.h"
#include "onvif/onvifimport.h"
#include "onvif/onvifxml.h"
#include "settings/logcategories.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using zelto::TOnvifClient;
using zelto::TOnvifProbeMatch;

namespace {

// Takes the state as a number because TState is private to the dialog. The cases are the
// enumerators' positions, Found 0 to Imported 6, so reordering TState means changing them too.
QString StateText(int eState)
{
    switch (eState) {
    case 0:
        return TFrmOnvifDiscovery::tr("Въведете потребител и парола");
    case 1:
        return TFrmOnvifDiscovery::tr("Влизане…");
    case 2:
        return TFrmOnvifDiscovery::tr("Готова за добавяне");
    case 5:
        return TFrmOnvifDiscovery::tr("Добавяне…");
    case 6:
        return TFrmOnvifDiscovery::tr("Добавена в каталога");
    // Refused (3) and Failed (4) have no fixed text: Fail gives the reason to show instead.
    default:
        return QString();
    }
}

QString InCatalogueText()
{
    return TFrmOnvifDiscovery::tr("Вече е в каталога");
}

QString LeftOutText(int nCount)
{
    return TFrmOnvifDiscovery::tr("пропуснати адреси извън камерата: %1").arg(nCount);
}

} // namespace

TFrmOnvifDiscovery::TFrmOnvifDiscovery(zelto::TCameraQuery& query, QWidget* parent)
    : QDialog(parent), m_cQuery(query), m_pNetwork(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("frmOnvifDiscovery"));
    setWindowTitle(Caption());
    CreateComponents();
    connect(&m_cDiscovery, &zelto::TOnvifDiscovery::deviceFound, this, &TFrmOnvifDiscovery::DeviceFound);
    connect(&m_cDiscovery, &zelto::TOnvifDiscovery::finished, this, &TFrmOnvifDiscovery::SearchFinished);
    resize(760, 420);
}

// The clients and the network access are children of the dialog and the rows belong to the tree,
// so the raw pointers in m_yDevices need no freeing here.
TFrmOnvifDiscovery::~TFrmOnvifDiscovery() = default;

QString TFrmOnvifDiscovery::Caption()
{
    return tr("Търси камери в мрежата");
}

void TFrmOnvifDiscovery::CreateComponents()
{
    auto* layout = new QVBoxLayout(this);
    LStatus = new QLabel(this);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    LStatus->setWordWrap(true);
    layout->addWidget(LStatus);

    DeviceList = new QTreeWidget(this);
    DeviceList->setObjectName(QStringLiteral("DeviceList"));
    DeviceList->setRootIsDecorated(false);
    // Selecting rows chooses where BLoginClick logs in; the check boxes choose what BImportClick
    // adds. The two are independent.
    DeviceList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DeviceList->setHeaderLabels({tr("Адрес"), tr("Име"), tr("Модел"), tr("Състояние")});
    DeviceList->header()->resizeSection(AddressColumn, 200);
    DeviceList->header()->resizeSection(NameColumn, 160);
    DeviceList->header()->resizeSection(ModelColumn, 120);
    layout->addWidget(DeviceList, 1);

    auto* login = new QHBoxLayout;
    login->addWidget(new QLabel(tr("Потребител:"), this));
    EUser = new QLineEdit(this);
    EUser->setObjectName(QStringLiteral("EUser"));
    login->addWidget(EUser);
    login->addWidget(new QLabel(tr("Парола:"), this));
    EPassword = new QLineEdit(this);
    EPassword->setObjectName(QStringLiteral("EPassword"));
    EPassword->setEchoMode(QLineEdit::Password);
    login->addWidget(EPassword);
    BLogin = new QPushButton(tr("Влез"), this);
    BLogin->setObjectName(QStringLiteral("BLogin"));
    BLogin->setToolTip(tr("С този потребител и парола: в избраните камери, а без избрани — във всички"));
    login->addWidget(BLogin);
    layout->addLayout(login);

    auto* buttons = new QHBoxLayout;
    BSearchAgain = new QPushButton(tr("Търси отново"), this);
    BSearchAgain->setObjectName(QStringLiteral("BSearchAgain"));
    BImport = new QPushButton(tr("Добави отметнатите в каталога"), this);
    BImport->setObjectName(QStringLiteral("BImport"));
    BClose = new QPushButton(tr("Затвори"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    buttons->addWidget(BSearchAgain);
    buttons->addStretch(1);
    buttons->addWidget(BImport);
    buttons->addWidget(BClose);
    layout->addLayout(buttons);

    connect(BSearchAgain, &QPushButton::clicked, this, &TFrmOnvifDiscovery::Search);
    connect(BLogin, &QPushButton::clicked, this, &TFrmOnvifDiscovery::BLoginClick);
    connect(EPassword, &QLineEdit::returnPressed, this, &TFrmOnvifDiscovery::BLoginClick);
    connect(BImport, &QPushButton::clicked, this, &TFrmOnvifDiscovery::BImportClick);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmOnvifDiscovery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window. Only the first show by the program searches, so a dialog hidden and shown again
    // keeps its list.
    if (!event->spontaneous() && !m_bShownOnce) {
        m_bShownOnce = true;
        Search();
    }
}

void TFrmOnvifDiscovery::Search()
{
    DeviceList->clear();
    // The clients are children of the dialog, so without this those of earlier searches would stay
    // until it is destroyed.
    for (Device& device : m_yDevices)
        delete device.client;
    m_yDevices.clear();
    m_yWaiting.clear();
    m_nRunning = 0;
    // Marks work still out as belonging to an old search. With 3 requests running here, the count
    // restarts at 0, and a late end of one of them must not take it to -1.
    ++m_nSearch;
    if (!m_cDiscovery.start()) {
        const QString message = tr("Търсенето не може да започне: %1").arg(m_cDiscovery.lastError());
        LStatus->setText(message);
        zelto::logFailure(zelto::lcOnvif(), message);
        return;
    }
    // Disabled only after a successful start, because SearchFinished is what enables it again.
    BSearchAgain->setEnabled(false);
    LStatus->setText(tr("Търсене на камери в мрежата…"));
}

// Reports the number of rows listed, not nFound, and adds how many devices answered beyond the
// limit.
void TFrmOnvifDiscovery::SearchFinished(int nFound)
{
    BSearchAgain->setEnabled(true);
    if (nFound > 0 || !m_yDevices.empty()) {
        QString text = tr("Намерени камери: %1").arg(m_yDevices.size());
        if (const int nMore = m_cDiscovery.notListed(); nMore > 0)
            text += tr("; още %1 отговориха, но не са показани (най-много %2)")
                        .arg(nMore)
                        .arg(zelto::TOnvifDiscovery::kMaxDevices);
        LStatus->setText(text);
        return;
    }
    // Whole seconds: the division drops the rest, so 4500 ms would read as 4.
    LStatus->setText(tr("За %1 секунди не отговори нито една камера. Добавете камерата ръчно с адреса ѝ.")
                         .arg(zelto::TOnvifDiscovery::kSearchMs / 1000));
}

// Adds a row and a client for one answer, then logs in at once if a user is already typed in. A
// device without addresses is still listed, under the address its answer came from, but as failed.
void TFrmOnvifDiscovery::DeviceFound(const TOnvifProbeMatch& match)
{
    Device device;
    device.match = match;
    device.client = new TOnvifClient(match.deviceAddress(), this, m_pNetwork);
    device.client->setDeviceAddresses(match.xaddrs);
    device.item = new QTreeWidgetItem(DeviceList);
    const QUrl address = match.deviceAddress();
    const QString host = address.isEmpty() ? match.from.toString() : address.host();
    // QUrl::port() is -1 when the address names no port, so host cam shows as "cam", and with port
    // 8080 as "cam:8080".
    device.item->setText(
        AddressColumn, address.port() > 0 ? QStringLiteral("%1:%2").arg(host).arg(address.port()) : host);
    device.item->setToolTip(AddressColumn, address.toString(QUrl::RemoveUserInfo));
    device.item->setText(NameColumn, match.name);
    device.item->setText(ModelColumn, match.hardware);
    const bool inCatalogue = InCatalogue(device);
    device.item->setCheckState(AddressColumn, inCatalogue || !Reachable(device) ? Qt::Unchecked : Qt::Checked);
    m_yDevices.push_back(device);
    // The vector holds a copy, so later changes must go to that one, not to the local device. The
    // reference lasts only until the next push_back, which may move the elements.
    Device& added = m_yDevices.back();
    if (!Reachable(added))
        return Fail(added, TState::Failed, tr("Камерата не даде адрес на самата себе си"));
    SetState(added, TState::Found);
    // Covers devices that answer after the login was typed, and a repeated search with the fields
    // still filled.
    if (!EUser->text().isEmpty()) {
        added.user = EUser->text();
        added.password = EPassword->text();
        Login(added);
    }
}

bool TFrmOnvifDiscovery::InCatalogue(const Device& device) const
{
    // Added at whichever of its addresses answered then.
    return std::any_of(device.match.xaddrs.begin(), device.match.xaddrs.end(),
        [this](const QUrl& address) { return zelto::CatalogueHasDevice(m_cQuery, address); });
}

// Null once a new search has dropped the device. Callbacks keep the client and ask here, as a
// Device pointer would dangle when m_yDevices grows. Only the pointer's value is compared, so the
// client may already be deleted.
TFrmOnvifDiscovery::Device* TFrmOnvifDiscovery::DeviceOf(const TOnvifClient* client)
{
    for (Device& device : m_yDevices) {
        if (device.client == client)
            return &device;
    }
    return nullptr;
}

// Shows sReason if given, otherwise the state's fixed text. The device must already have its
// client and row, since both are used here.
void TFrmOnvifDiscovery::SetState(Device& device, TState eState, const QString& sReason)
{
    device.state = eState;
    QString text = sReason.isEmpty() ? StateText(int(eState)) : sReason;
    // Asked again at each change, as the catalogue may have changed since. Imported is excepted:
    // its camera is in the catalogue because it was just added.
    if (eState != TState::Imported && InCatalogue(device))
        text = InCatalogueText() + QStringLiteral(" — ") + text;
    // What the device named outside itself is said, not used.
    QStringList leftOut = device.match.leftOut + device.client->leftOut();
    // The search answer and the client can name the same address: two from each with one in common
    // count as 3, not 4.
    leftOut.removeDuplicates();
    QString tip = text;
    if (!leftOut.isEmpty()) {
        text += QStringLiteral(" (") + LeftOutText(int(leftOut.size())) + QLatin1Char(')');
        tip = text + QLatin1Char('\n') + leftOut.join(QLatin1Char('\n'));
    }
    device.item->setText(StateColumn, text);
    device.item->setToolTip(StateColumn, tip);
}

void TFrmOnvifDiscovery::Fail(Device& device, TState eState, const QString& sReason)
{
    SetState(device, eState, sReason);
    // The address is logged without any user and password it may carry.
    zelto::logFailure(
        zelto::lcOnvif(), device.match.deviceAddress().toString(QUrl::RemoveUserInfo) + QStringLiteral(": ") + sReason);
}

void TFrmOnvifDiscovery::BLoginClick()
{
    const QList<QTreeWidgetItem*> selected = DeviceList->selectedItems();
    for (Device& device : m_yDevices) {
        // With nothing selected, devices already logged in or added are passed over. Selecting a
        // row includes even those, which is how a ready device gets another user.
        const bool chosen = selected.isEmpty() ? device.state != TState::Ready && device.state != TState::Imported
                                               : selected.contains(device.item);
        // A device with work queued or running is skipped, so it never has two requests at once.
        if (!chosen || !Reachable(device) || device.state == TState::LoggingIn || device.state == TState::Importing)
            continue;
        // Kept with the device, since Imported stores these in the catalogue and the fields may
        // hold something else by then.
        device.user = EUser->text();
        device.password = EPassword->text();
        Login(device);
    }
}

void TFrmOnvifDiscovery::Login(Device& device)
{
    SetState(device, TState::LoggingIn);
    TOnvifClient* client = device.client;
    client->setCredentials(device.user, device.password);
    RunLimited(client, [this, client](std::function<void()> fnDone) {
        client->login([this, client, fnDone](zelto::Result<zelto::TOnvifDeviceInfo> info) {
            // The slot is given back before anything else, so that no early return below can keep
            // it taken.
            fnDone();
            Device* device = DeviceOf(client);
            if (!device)
                return;
            if (!info.ok()) {
                Fail(*device, info.error() == zelto::onvif::MsgAccessDenied() ? TState::Refused : TState::Failed,
                    info.error());
                return;
            }
            device->model = info.value().model;
            device->item->setText(ModelColumn, device->model);
            // Imported reads the camera's name from this column, so a device that gave no name is
            // added under its model.
            if (device->match.name.isEmpty())
                device->item->setText(NameColumn, device->model);
            SetState(*device, TState::Ready);
        });
    });
}

void TFrmOnvifDiscovery::RunLimited(TOnvifClient* client, Work fnWork)
{
    m_yWaiting.emplace_back(client, std::move(fnWork));
    RunWaiting();
}

// Starts work in order of arrival while slots are free. With 20 devices, 8 start and 12 wait; each
// end lets one more in.
void TFrmOnvifDiscovery::RunWaiting()
{
    while (m_nRunning < kRequestsAtOnce && !m_yWaiting.empty()) {
        auto [client, fnWork] = std::move(m_yWaiting.front());
        m_yWaiting.pop_front();
        // The client was deleted while its work waited; the entry is dropped without taking a
        // slot.
        if (!client)
            continue;
        // Counted before the work starts, because the work may call its end before it returns.
        // Each work must call it exactly once, or the count goes wrong.
        ++m_nRunning;
        fnWork([this, nSearch = m_nSearch] {
            if (nSearch != m_nSearch)
                return;
            --m_nRunning;
            // Out of the client's answer, which is still being handled.
            QMetaObject::invokeMethod(this, &TFrmOnvifDiscovery::RunWaiting, Qt::QueuedConnection);
        });
    }
}

// A ticked device that is not yet logged in is passed over and keeps its tick, so the button has
// to be pressed again once it is ready.
void TFrmOnvifDiscovery::BImportClick()
{
    for (Device& device : m_yDevices) {
        if (device.item->checkState(AddressColumn) == Qt::Checked && device.state == TState::Ready)
            Import(device);
    }
}

void TFrmOnvifDiscovery::Import(Device& device)
{
    // Set before the work is queued, so a second press of the button finds the device no longer
    // Ready and does not add it twice.
    SetState(device, TState::Importing);
    TOnvifClient* client = device.client;
    RunLimited(client, [this, client](std::function<void()> fnDone) {
        client->readStreams([this, client, fnDone](zelto::Result<QList<zelto::TOnvifProfile>> profiles) {
            fnDone();
            Imported(client, profiles);
        });
    });
}

void TFrmOnvifDiscovery::Imported(
    const TOnvifClient* client, const zelto::Result<QList<zelto::TOnvifProfile>>& profiles)
{
    {
        Device* device = DeviceOf(client);
        // Past this check the client still exists, which the reads of its address below rely on.
        if (!device)
            return;
        // A failed import leaves Ready, so the device must log in again before it can be added.
        if (!profiles.ok())
            return Fail(*device, TState::Failed, profiles.error());
        zelto::TOnvifImport import;
        import.name = device->item->text(NameColumn);
        if (import.name.isEmpty())
            import.name = client->deviceAddress().host();
        // The address that answered, of those the device gave.
        import.deviceAddress = client->deviceAddress();
        import.user = device->user;
        import.password = device->password;
        import.profiles = profiles.value();
        const zelto::Result<QString> added = zelto::AddOnvifCamera(m_cQuery, import);
        if (!added.ok())
            return Fail(*device, TState::Failed, added.error());
        // Unticked so that a later login, which makes the device Ready again, does not have it
        // added a second time by the next import.
        device->item->setCheckState(AddressColumn, Qt::Unchecked);
        SetState(*device, TState::Imported, tr("Добавена в каталога като „%1“").arg(added.value()));
    }
}
