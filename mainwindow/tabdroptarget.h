#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

// Lets files and addresses be dropped on a widget (the tab area): a drag is taken only when it
// carries something playable, and the drop hands the addresses on.
class TTabDropTarget : public QObject {
    Q_OBJECT
public:
    using PlayFn = std::function<void(const QStringList&)>;
    TTabDropTarget(QWidget* target, PlayFn fnPlay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlayFn m_fnPlay;
};
