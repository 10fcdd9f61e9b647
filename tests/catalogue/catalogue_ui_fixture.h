#pragma once

#include <QModelIndex>
#include <QProxyStyle>
#include <QStringList>

#include <vector>

#include "tests/app/apptestsupport.h"

class QAbstractItemView;
class QTreeView;
class TCameraList;
class TCameraGrid;
class TCameraListModel;
class TFrmCameraSettings;

namespace zelto {
class TCameraQuery;
}

struct TestCamera {
    QString name;
    QString url;
    QString protocol = QStringLiteral("rtsp");
    QString user = QString();
    QString password = QString();
    QString comment = QString();
    QString subStream = QString();
};

// Records every text a style is asked to draw in item views and as plain text, so a test can tell
// what reached the screen.
class PaintedTextRecorder : public QProxyStyle {
public:
    PaintedTextRecorder();
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
        const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    QStringList texts() const { return m_yTexts; }
    void clear() { m_yTexts.clear(); }

private:
    mutable QStringList m_yTexts;
};

// The main window with its camera list set up as the program's start-up does, on a fresh catalogue.
class CatalogueUiTest : public MainWindowTest {
protected:
    // A row a test left pending would be posted, and perhaps refused with a message, on closing.
    void TearDown() override;
    // Starts the window, writes the cameras through the catalogue query and reads the catalogue again.
    Tfrmzeltoplayer* StartWith(const std::vector<TestCamera>& cameras);
    void AddCamera(const TestCamera& camera);

    zelto::TCameraQuery& Query() const;
    TCameraList* CameraList() const;
    QTreeView* List() const;
    TCameraListModel* ListModel() const;
    // The catalogue editor, made as the program's entry makes it.
    TFrmCameraSettings* Editor();

    QStringList ListNames() const;
    QStringList StoredNames() const; // straight from the database file, in name order
    QString StoredPassword(const QString& sName) const;
    QStringList StoredSubStreams() const; // the sub stream column straight from the file, in name order
    // "title|address" of every tab, left to right.
    QStringList Tabs() const;

    static void ClickCell(
        QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void DoubleClickCell(QAbstractItemView* view, const QModelIndex& index);
    // A window's components by their object names, used as a user would.
    static void Click(const QObject* window, const char* sButton);
    static void Trigger(const QObject* window, const char* sAction);
    static TCameraGrid* Grid(const TFrmCameraSettings* editor); // the editor's "DBSelect"
    // Texts of the message boxes a responder saw, in order.
    static QStringList MessageTexts(const ModalResponder& responder);
    // Presses the given button of each message box; other modal windows are left alone.
    static ModalResponder::Handler Answer(int nButton);
};
