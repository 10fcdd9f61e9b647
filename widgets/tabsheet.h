#pragma once

#include <QWidget>

#include <memory>

#include "live/tabdata.h"

class TVideoPanel;

// One page of the tab control: the video panel, the address the tab was opened with
// (the key PlayFile finds it by; never shown) and the tab's data.
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    TTabSheet(int nSerial, const QString& sUrl, QWidget* parent = nullptr);
    ~TTabSheet() override; // the player goes before the panel it draws into

    QString RememberedUrl;
    std::unique_ptr<TTabData> Data;
    TVideoPanel* VideoPanel() const { return m_cPanel; }

    // Stop and free the player, then the data; the page stays.
    void FreeData();

private:
    TVideoPanel* m_cPanel;
};
