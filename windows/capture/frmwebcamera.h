#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include "settings/result.h"
#include "windows/capture/frmwebcameraform.h"

class TCaptureDevices;
class TCapturePipeline;

// The local capture window: previews a capture device attached to the computer, full screen on
// request, and saves the current frame as a JPEG or BMP picture.
// Created for one showing (execute()), modal, destroyed when it closes; nothing is kept between showings.
class TFrmWebCamera : public QDialog, private TFrmWebCameraForm {
    Q_OBJECT
public:
    explicit TFrmWebCamera(QWidget* owner = nullptr);
    ~TFrmWebCamera() override;

    // Creates the window owned by owner, shows it modally and destroys it.
    static void execute(QWidget* owner);

    // The capture layer: the device list and the pipeline (with its frame grabber).
    TCaptureDevices* Devices() const { return m_cDevices; }
    TCapturePipeline* FilterGraph() const { return m_cFilterGraph; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void VideoFullScreen(bool IsON);

    void FormCreate();
    void SBRefreshClick();
    void SBStartClick();
    void SBStopClick();
    void SBFullScreenClick();
    void VideoWindowDblClick();
    void FormKeyPress(QChar Key);
    void SBSnapshotClick();
    void FormCloseQuery();

    // Writes image to sPath as BMP (24 bits per pixel) or JPEG at nQuality (1..100), whatever the
    // name's extension; an empty text on success, else the reason.
    static zelto::Result<void> SaveSnapshot(const QImage& image, const QString& sPath, bool bBmp, int nQuality);
    void CreateComponents();
    void CreateVideoWindow();
    QToolButton* MakeButton(const char* sName, const QString& sHint, const char* sIcon, const QRect& place);
    QLabel* MakeLabel(const char* sName, const QString& sText, const QString& sHint);
    void PlaceRightEdgeControls();
    void ReportError(const QString& sText);
    bool PrepareSaveDialog(bool bBmp);

    TCaptureDevices* m_cDevices = nullptr;
    TCapturePipeline* m_cFilterGraph = nullptr;
};
