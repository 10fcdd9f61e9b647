#include "mainwindow/toolbarfit.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>

#include "widgets/elidedlabel.h"

TToolbarFit::TToolbarFit(
    QWidget* toolbar, QWidget* volumeBar, int nVolumeWidth, int nVolumeLeastWidth, QList<TElidedLabel*> labels)
    : QObject(toolbar), m_cToolbar(toolbar), m_cVolumeBar(volumeBar), m_nVolumeWidth(nVolumeWidth),
      m_nVolumeLeastWidth(nVolumeLeastWidth), m_yLabels(std::move(labels))
{
    // Every fitted control has a fixed width from here on; the row's hint counts those widths.
    volumeBar->setFixedWidth(nVolumeWidth);
    for (TElidedLabel* label : m_yLabels)
        label->setFixedWidth(label->sizeHint().width());
    toolbar->installEventFilter(this);
}

int TToolbarFit::NaturalWidth() const
{
    // The row's hint as it is now, with every fitted control put back at its base width.
    int nWidth = m_cToolbar->layout()->sizeHint().width() - m_cVolumeBar->maximumWidth() + m_nVolumeWidth;
    for (const TElidedLabel* label : m_yLabels)
        nWidth += label->sizeHint().width() - label->maximumWidth();
    return nWidth;
}

void TToolbarFit::Fit()
{
    int nShort = std::max(0, NaturalWidth() - m_cToolbar->width());
    for (TElidedLabel* label : m_yLabels) {
        const int nFull = label->sizeHint().width();
        const int nGive = std::min(nShort, nFull - label->minimumSizeHint().width());
        label->setFixedWidth(nFull - nGive);
        nShort -= nGive;
    }
    m_cVolumeBar->setFixedWidth(m_nVolumeWidth - std::min(nShort, m_nVolumeWidth - m_nVolumeLeastWidth));
}

bool TToolbarFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cToolbar) {
        const QEvent::Type eType = event->type();
        // A new font or style changes what the texts need.
        if (eType == QEvent::Resize || eType == QEvent::FontChange || eType == QEvent::StyleChange)
            Fit();
    }
    return QObject::eventFilter(watched, event);
}
