/*
 * Builds a page whose panel fills it without margins, and drops the tab's data on request or at
 * the latest on destruction.
 */
#include "widgets/tabsheet.h"

#include <QVBoxLayout>

#include "widgets/videopanel.h"

TTabSheet::TTabSheet(int nSerial, const QString& sUrl, QWidget* parent) : QWidget(parent), RememberedUrl(sUrl)
{
    setObjectName(QStringLiteral("cxTabSheet%1").arg(nSerial));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cPanel = new TVideoPanel(this);
    m_cPanel->setObjectName(QStringLiteral("VideoPanel_%1").arg(nSerial));
    layout->addWidget(m_cPanel);
}

TTabSheet::~TTabSheet()
{
    FreeData();
}

void TTabSheet::FreeData()
{
    // Does nothing when Data is already empty, so repeated calls are harmless.
    Data.reset();
}
