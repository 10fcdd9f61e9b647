/*
 * Shows a modal window that plays a video capture device and saves single frames of it as JPEG or
 * BMP. The camera box is filled from the device list, and its current index picks the device from
 * which the pipeline is built; the pipeline's sink draws straight into the native id of the black
 * video area. An event filter on the panel and the video area keeps the right-hand controls in
 * place, has the sink redraw, and toggles full screen on a double-click. Errors from starting,
 * running and saving all end in ReportError. The device list and the pipeline must exist before
 * the controls are built and filled.
 */
#include "windows/capture/frmwebcamera.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <sys/stat.h>

#include "settings/datapaths.h"
#include "settings/logcategories.h"
#include "widgets/iconlists.h"
#include "widgets/screenfit.h"
#include "widgets/uitexts.h"
#include "windows/capture/capturedevices.h"
#include "windows/capture/capturepipeline.h"

namespace {

constexpr int kClientWidth = 965;
constexpr int kClientHeight = 691;
constexpr int kPanelHeight = 51;
constexpr int kLabelGap = 4;

// The controls kept at the right edge, at their base places in a panel as wide as the window.
struct RightEdgePlace {
    int nLeft, nTop, nWidth, nHeight;
};
// The lefts count in a panel kClientWidth wide; only their distance from the right edge matters
// once the window is resized.
constexpr RightEdgePlace kQualityPlace{713, 15, 41, 21};
constexpr RightEdgePlace kFormatPlace{821, 15, 65, 21};
constexpr RightEdgePlace kSnapshotPlace{917, 5, 40, 39};

// Only marked for translation here; tr() looks them up when the controls are built. The context
// must stay the class name, or that lookup finds nothing.
const char* const kQualityHint = QT_TRANSLATE_NOOP("TFrmWebCamera", "JPEG компресия за снимка на екрана");
const char* const kFormatHint = QT_TRANSLATE_NOOP("TFrmWebCamera", "Формат за снимка на екрана");

// Keeps the distance to the right edge constant. The quality box lies 965 − 713 = 252 from it, so
// a panel 1265 wide puts it at x = 1013, and one 965 wide at 713.
QRect rightEdgeRect(const RightEdgePlace& place, int nPanelWidth)
{
    return QRect(nPanelWidth - (kClientWidth - place.nLeft), place.nTop, place.nWidth, place.nHeight);
}

// The screenshots folder of the data folder, made one level deep when missing; the system's
// error text when it cannot be.
zelto::Result<QString> screenshotsFolder()
{
    const QString sFolder = zelto::DataPaths::file(QStringLiteral("screenshots"));
    if (QFileInfo(sFolder).isDir())
        return sFolder;
    // Creates the last level only: when the data folder itself is missing, or a plain file already
    // has this name, mkdir fails and the caller gets the path with the system's reason. The
    // process umask narrows the 0777.
    if (::mkdir(QFile::encodeName(sFolder).constData(), 0777) != 0)
        return zelto::Failure{QStringLiteral("%1\n%2").arg(sFolder, qt_error_string(errno))};
    return sFolder;
}

} // namespace

// The minimum width works out to 587 (the end of the full screen button) + 4 + the quality label's
// width + 4 + 252. With a label 90 wide that is 937, where the label starts at x = 591, just 4
// past the button.
TFrmWebCamera::TFrmWebCamera(QWidget* owner)
    : QDialog(owner,
          Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
              Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmWebCamera"));
    setWindowTitle(zelto::UiTexts::WebCamera());
    setModal(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    // Has to come before CreateComponents(): the labels inherit this font and are measured with it
    // there, and the minimum width rests on one of those measurements.
    setFont(font);
    resize(kClientWidth, kClientHeight);
    new TScreenFit(this, TScreenFit::EAnchor::Screen);
    m_cDevices = new TCaptureDevices;
    m_cFilterGraph = new TCapturePipeline(this);
    connect(m_cFilterGraph, &TCapturePipeline::failed, this, &TFrmWebCamera::ReportError);
    CreateComponents();
    // Narrower, the controls kept at the right edge would cover the ones on the left.
    setMinimumWidth(SBFullScreen->geometry().right() + 1 + kLabelGap + LabelJPEGQuality->width() + kLabelGap +
        kClientWidth - kQualityPlace.nLeft);
    FormCreate();
}

TFrmWebCamera::~TFrmWebCamera()
{
    // Repeats what closeEvent() does, for a window that ends without a close event. After a close
    // the pipeline's clear() finds nothing and returns at once. The pipeline object is a child of
    // the window and goes with it; the device list has no parent, so it is deleted by hand.
    FormCloseQuery();
    delete m_cDevices;
}

void TFrmWebCamera::execute(QWidget* owner)
{
    // The window lives on the stack and exec() returns only when it is finished, so the camera is
    // let go before this call returns.
    TFrmWebCamera window(owner);
    window.exec();
}

// Layout -----------------------------------------------------------------------------------------

QToolButton* TFrmWebCamera::MakeButton(const char* sName, const QString& sHint, const char* sIcon, const QRect& place)
{
    // Loaded with the first button and shared by all later ones.
    static const zelto::SvgIconList s_cIcons = zelto::SvgIconList::SVGIconImageList1();
    auto* button = new QToolButton(PanelTop);
    button->setObjectName(QString::fromLatin1(sName));
    button->setToolTip(sHint);
    button->setIcon(s_cIcons.icon(QString::fromLatin1(sIcon)));
    button->setIconSize(s_cIcons.iconSize());
    button->setAutoRaise(true);
    button->setGeometry(place);
    return button;
}

QLabel* TFrmWebCamera::MakeLabel(const char* sName, const QString& sText, const QString& sHint)
{
    auto* label = new QLabel(sText, PanelTop);
    label->setObjectName(QString::fromLatin1(sName));
    label->setToolTip(sHint);
    // No layout manages the panel's children, so the label must take its size from its text here.
    // Callers use that width to place it, whatever the length of the translation.
    label->adjustSize();
    return label;
}

void TFrmWebCamera::CreateComponents()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    PanelTop = new QFrame(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(kPanelHeight);
    PanelTop->installEventFilter(this);

    Label1 = MakeLabel("Label1", tr("Камери:"), QString());
    CBCamsNew = new QComboBox(PanelTop);
    CBCamsNew->setObjectName(QStringLiteral("CBCamsNew"));
    CBCamsNew->setGeometry(59, 14, 352, CBCamsNew->sizeHint().height());
    // Ends the label 4 pixels before the box and centres it on the box's height: a box 23 high and
    // a label 13 high give y = 14 + 5 = 19.
    Label1->move(59 - kLabelGap - Label1->width(), 14 + (CBCamsNew->height() - Label1->height()) / 2);
    SBRefresh = MakeButton("SBRefresh", tr("Опресняване"), "refresh", QRect(417, 5, 40, 39));
    SBStart = MakeButton("SBStart", zelto::UiTexts::Play(), "play", QRect(456, 5, 40, 39));
    SBStop = MakeButton("SBStop", zelto::UiTexts::Stop(), "stop", QRect(502, 5, 40, 39));
    SBFullScreen = MakeButton("SBFullScreen", zelto::UiTexts::FullScreen(), "fullscreen", QRect(546, 5, 41, 39));

    LabelJPEGQuality = MakeLabel("LabelJPEGQuality", tr("JPEG Компресия:"), tr(kQualityHint));
    SECompresion = new QSpinBox(PanelTop);
    SECompresion->setObjectName(QStringLiteral("SECompresion"));
    SECompresion->setRange(1, 100);
    SECompresion->setValue(90);
    SECompresion->setToolTip(tr(kQualityHint));
    SECompresion->setButtonSymbols(QAbstractSpinBox::NoButtons); // three digits fit the base width
    LabelFormat = MakeLabel("LabelFormat", tr("Формат:"), tr(kFormatHint));
    ComboFormatNew = new QComboBox(PanelTop);
    ComboFormatNew->setObjectName(QStringLiteral("ComboFormatNew"));
    // SBSnapshotClick() goes by position, with index 1 meaning BMP, so the order matters.
    ComboFormatNew->addItems({QStringLiteral("JPEG"), QStringLiteral("BMP")});
    ComboFormatNew->setCurrentIndex(0);
    ComboFormatNew->setToolTip(tr(kFormatHint));
    SBSnapshot = MakeButton("SBSnapshot", zelto::UiTexts::ScreenShot(), "screenshot", QRect());

    root->addWidget(PanelTop);
    CreateVideoWindow();
    root->addWidget(VideoWindow, 1);
    // The layout may still give the panel another width; the resize event then places these
    // controls again through the event filter.
    PlaceRightEdgeControls();

    connect(SBRefresh, &QToolButton::clicked, this, &TFrmWebCamera::SBRefreshClick);
    connect(SBStart, &QToolButton::clicked, this, &TFrmWebCamera::SBStartClick);
    connect(SBStop, &QToolButton::clicked, this, &TFrmWebCamera::SBStopClick);
    connect(SBFullScreen, &QToolButton::clicked, this, &TFrmWebCamera::SBFullScreenClick);
    connect(SBSnapshot, &QToolButton::clicked, this, &TFrmWebCamera::SBSnapshotClick);
}

void TFrmWebCamera::CreateVideoWindow()
{
    VideoWindow = new QWidget(this);
    VideoWindow->setObjectName(QStringLiteral("VideoWindow"));
    // A native window of its own: the sink draws into it by its id.
    VideoWindow->setAttribute(Qt::WA_NativeWindow);
    // Without this, Qt would give the video area's parents native windows too.
    VideoWindow->setAttribute(Qt::WA_DontCreateNativeAncestors);
    QPalette black = VideoWindow->palette();
    black.setColor(QPalette::Window, Qt::black);
    VideoWindow->setPalette(black);
    VideoWindow->setAutoFillBackground(true);
    VideoWindow->installEventFilter(this);
}

void TFrmWebCamera::PlaceRightEdgeControls()
{
    const int nWidth = PanelTop->width();
    SECompresion->setGeometry(rightEdgeRect(kQualityPlace, nWidth));
    ComboFormatNew->setGeometry(rightEdgeRect(kFormatPlace, nWidth));
    SBSnapshot->setGeometry(rightEdgeRect(kSnapshotPlace, nWidth));
    // Labels follow their controls, so this runs after the controls have their new geometry.
    for (auto [label, control] : {std::pair<QLabel*, QWidget*>{LabelJPEGQuality, SECompresion},
             std::pair<QLabel*, QWidget*>{LabelFormat, ComboFormatNew}})
        label->move(
            control->x() - kLabelGap - label->width(), control->y() + (control->height() - label->height()) / 2);
}

// Only listens: each event still goes on to its widget. Double-clicks on the picture reach Qt
// because activate() turns off the sink's own event handling where the sink has that property.
bool TFrmWebCamera::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelTop && event->type() == QEvent::Resize)
        PlaceRightEdgeControls();
    if (watched == VideoWindow) {
        if (event->type() == QEvent::MouseButtonDblClick)
            VideoWindowDblClick();
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Paint)
            m_cFilterGraph->expose(); // the sink redraws its last frame over the repainted black
    }
    return QDialog::eventFilter(watched, event);
}

// Devices and the pipeline ------------------------------------------------------------------------

void TFrmWebCamera::FormCreate()
{
    // The box's indices must match those of the device list, as SBStartClick() uses one for the
    // other. Refreshing selects the first device again, or −1 when there is none, and leaves a
    // running pipeline alone.
    CBCamsNew->clear();
    m_cDevices->enumerate();
    for (int i = 0; i < m_cDevices->count(); ++i)
        CBCamsNew->addItem(m_cDevices->displayName(i));
    CBCamsNew->setCurrentIndex(m_cDevices->count() > 0 ? 0 : -1);
}

void TFrmWebCamera::SBRefreshClick()
{
    FormCreate();
}

void TFrmWebCamera::SBStartClick()
{
    m_cFilterGraph->clear();
    // With nothing selected the index is −1 and the device is none. activate() then builds a
    // pipeline with only a sink, which counts as active but delivers no frame.
    GstDevice* device = m_cDevices->device(CBCamsNew->currentIndex());
    m_cFilterGraph->activate(device, VideoWindow->winId());
    // run() takes the stored error text out of the pipeline, so the queued report of the same
    // error finds it empty and the user sees one message, not two. After a failure the pipeline
    // stays until the next start, stop or close.
    if (const zelto::Result<void> running = m_cFilterGraph->run(); !running.ok())
        ReportError(running.error());
}

void TFrmWebCamera::SBStopClick()
{
    m_cFilterGraph->clear();
    VideoWindow->update(); // no picture stays behind
}

void TFrmWebCamera::FormCloseQuery()
{
    m_cDevices->release();
    m_cFilterGraph->clear();
}

void TFrmWebCamera::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    event->accept();
}

void TFrmWebCamera::ReportError(const QString& sText)
{
    // Logged before the box opens, since exec() waits for the user. The pipeline's failed() signal
    // also ends here, raised through a queued call on this object's thread and not on a streaming
    // thread.
    zelto::logFailure(zelto::lcCapture(), sText);
    QMessageBox box(QMessageBox::Critical, windowTitle(), sText, QMessageBox::Ok, this);
    box.exec();
}

// Full screen ------------------------------------------------------------------------------------

void TFrmWebCamera::VideoFullScreen(bool IsON)
{
    // The panel's visibility doubles as the full screen flag: the button and the double-click pass
    // isVisible(), so a visible panel means "switch on". Hiding it also leaves the whole height to
    // the video area.
    PanelTop->setVisible(!IsON);
    // Full screen on X11 is the borderless, screen-filling state; it keeps the native video window.
    if (IsON)
        showFullScreen();
    else
        showNormal();
}

void TFrmWebCamera::SBFullScreenClick()
{
    VideoFullScreen(PanelTop->isVisible());
}

void TFrmWebCamera::VideoWindowDblClick()
{
    VideoFullScreen(PanelTop->isVisible());
}

void TFrmWebCamera::FormKeyPress(QChar Key)
{
    // 27 is the Escape character. Outside full screen this runs as well, and showNormal() then
    // restores a maximized window.
    if (Key.unicode() == 27)
        VideoFullScreen(false);
}

void TFrmWebCamera::keyPressEvent(QKeyEvent* event)
{
    // Esc leaves full screen; it never closes this window as it would a plain dialog.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(QChar(27));
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Snapshot ---------------------------------------------------------------------------------------

bool TFrmWebCamera::PrepareSaveDialog(bool bBmp)
{
    // Checked before the dialog is touched, so a folder that cannot be made is reported and no
    // dialog opens.
    const zelto::Result<QString> folder = screenshotsFolder();
    if (!folder.ok()) {
        ReportError(folder.error());
        return false;
    }
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this, tr("Save Snapshot"));
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    }
    // The dialog is built once and kept, but the filter, suffix and folder are set on each use
    // because the chosen format may have changed.
    SaveDialog1->setNameFilter(bBmp ? tr("Bitmap Image (*.bmp)") : tr("JPEG Image (*.jpg)"));
    SaveDialog1->setDefaultSuffix(bBmp ? QStringLiteral("bmp") : QStringLiteral("jpg"));
    SaveDialog1->setDirectory(folder.value());
    SaveDialog1->selectFile(QString()); // the window proposes no name
    return true;
}

void TFrmWebCamera::SBSnapshotClick()
{
    if (!m_cFilterGraph->isActive())
        return;
    const bool bBmp = ComboFormatNew->currentIndex() == 1;
    if (!PrepareSaveDialog(bBmp))
        return;
    // The frame of the moment of the click, not of the moment the dialog closes.
    const QImage frame = m_cFilterGraph->grabFrame();
    // Happens just after a start, or when the pipeline has no source.
    if (frame.isNull()) {
        ReportError(tr("Все още няма кадър от камерата; снимката не е направена."));
        return;
    }
    // The frame is a copy that owns its pixels, so it stays valid however long the dialog is open.
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const zelto::Result<void> saved =
        SaveSnapshot(frame, SaveDialog1->selectedFiles().first(), bBmp, SECompresion->value());
    if (!saved.ok())
        ReportError(saved.error());
}

// bBmp alone decides the format: a name typed with another extension still gets JPEG or BMP data.
// Quality counts for JPEG only and is held to 1..100, so 0 becomes 1 and 150 becomes 100. A
// failure carries the path and the writer's reason.
zelto::Result<void> TFrmWebCamera::SaveSnapshot(const QImage& image, const QString& sPath, bool bBmp, int nQuality)
{
    QImageWriter writer(sPath, bBmp ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg"));
    if (!bBmp)
        writer.setQuality(qBound(1, nQuality, 100));
    // 24 bits per pixel in both formats: no alpha channel reaches the writer.
    if (writer.write(image.convertToFormat(QImage::Format_RGB888)))
        return {};
    return zelto::Failure{QStringLiteral("%1\n%2").arg(sPath, writer.errorString())};
}
