#pragma once

#include <QList>
#include <QObject>

class QWidget;
class TElidedLabel;

// Fits a toolbar row into its width. With room enough every control has its base width; in a
// narrower toolbar the labels give way first (their texts cut short), then the volume bar, down to
// its least width. Past that the row is clipped.
class TToolbarFit : public QObject {
    Q_OBJECT
public:
    TToolbarFit(
        QWidget* toolbar, QWidget* volumeBar, int nVolumeWidth, int nVolumeLeastWidth, QList<TElidedLabel*> labels);

    // The toolbar width at which every control has its base width.
    int NaturalWidth() const;
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_cToolbar;
    QWidget* m_cVolumeBar;
    int m_nVolumeWidth;
    int m_nVolumeLeastWidth;
    QList<TElidedLabel*> m_yLabels;
};
