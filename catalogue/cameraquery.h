#pragma once

#include "catalogue/camerarecord.h"
#include "settings/result.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelto {

class TCameraDatabase;
class SqliteStatement;

// A stable reference to a catalogue row; 0 refers to no row. Never reused within a run.
using TBookmark = quint64;

enum class TQueryState { Inactive, Browse, Insert, Edit };

struct TCheckFailure {
    QString message;
    TCameraField field; // the field the editor should move to
};

// The one live, ordered, editable view of the catalogue (the main window's `QSelect`).
// All rows are held in memory in the statement's order; every post and delete is written at once.
// The camera list and the catalogue editor share its current row through TCameraModel.
class TCameraQuery : public QObject {
    Q_OBJECT
public:
    static const QString SelectLine;          // "select * from zelto "
    static const QString DefaultOrderingLine; // "order by name asc"
    static QString MsgNoName();
    static QString MsgNoWidth();
    static QString MsgNoHeight();
    static QString MsgNoUrl();
    static QString MsgDuplicateName();
    static QString MsgRowGone();
    static QString MsgManyRows();

    explicit TCameraQuery(TCameraDatabase& DB, QObject* parent = nullptr);

    // The two-line statement; only the ordering line can change.
    QStringList SQL() const;
    QString orderingLine() const { return m_sOrderingLine; }
    // Accepts only "order by <NAME|PROTOCOL|URL|USERNAME|PASSWORD|COMMENT|SUBSTREAM> <asc|desc>" (any case);
    // the new order applies from the next open.
    bool setOrderingLine(const QString& sLine);
    // A click on a grid title: ascending, or descending when already ordered ascending by that field.
    // A pending row is posted first; when that post is refused nothing is re-ordered.
    bool SortByField(const QString& sField);

    // Also re-reads an open query in the current order. A pending row is posted first; when that
    // post is refused nothing is re-read. A failure carries the message its signal carried.
    Result<void> open();
    // Posts a pending row, then lets go of the rows. A refused post is reported like any other and
    // the row is not written; the result says why.
    Result<void> close();

    bool isActive() const { return m_eState != TQueryState::Inactive; }
    TQueryState state() const { return m_eState; }
    bool isPending() const { return m_eState == TQueryState::Insert || m_eState == TQueryState::Edit; }
    bool isEmpty() const { return m_yRows.empty(); }
    int recordCount() const { return int(m_yRows.size()); }

    // Moving away from a pending row posts it first; every move is refused when that post is.
    bool first();
    bool prior();
    bool next(); // at the last row sets eof() and stays
    bool last();
    bool eof() const { return m_bEof; }
    int recNo() const { return m_nCurrent + 1; } // 1-based, 0 without a current row
    bool setRecNo(int nRecNo);
    int currentIndex() const { return m_nCurrent; } // 0-based, -1 without a current row

    bool append();
    bool edit();
    // A refused row or a failed write is also announced (checkFailed, databaseError).
    Result<void> post();
    bool cancel();
    bool deleteRow();

    // Field names are looked up without regard to letter case.
    bool hasField(const QString& sName) const;
    // False for a field the open file has no column for: it is then neither read nor written.
    bool storesField(TCameraField eField) const;
    QString fieldText(const QString& sName) const;
    int fieldInt(const QString& sName) const;
    // Writing to a stored row starts editing it.
    bool setFieldText(const QString& sName, const QString& sValue);
    bool setFieldInt(const QString& sName, int nValue);
    bool setField(TCameraField eField, const QString& sValue);

    // The current row, with the pending changes.
    CameraRecord currentRecord() const;
    // A row by 0-based index, with the pending changes when it is the current row.
    const CameraRecord& record(int nIndex) const;

    // Finds the row whose NAME is exactly sName and makes it current.
    bool locate(const QString& sName);
    // The NAME of the first row that plays sUrl, user information left out of the comparison;
    // empty when no row does. The current row does not move.
    QString nameOfAddress(const QString& sUrl) const;

    TBookmark bookmark() const;
    TBookmark bookmarkAt(int nIndex) const;
    bool bookmarkValid(TBookmark nBookmark) const { return indexOfBookmark(nBookmark) >= 0; }
    int indexOfBookmark(TBookmark nBookmark) const; // -1 when the row is gone
    bool gotoBookmark(TBookmark nBookmark);

    // While suspended, the bound views neither follow the current row nor repaint changed rows;
    // the last resume refreshes them once. Rows added or removed are always announced at once.
    void suspendRefresh();
    void resumeRefresh();
    bool refreshSuspended() const { return m_nSuspend > 0; }

    class RefreshSuspension {
    public:
        explicit RefreshSuspension(TCameraQuery& q) : m_q(q) { m_q.suspendRefresh(); }
        ~RefreshSuspension() { m_q.resumeRefresh(); }
        RefreshSuspension(const RefreshSuspension&) = delete;
        RefreshSuspension& operator=(const RefreshSuspension&) = delete;

    private:
        TCameraQuery& m_q;
    };

    // The checks a row must pass before it is written, in order; the name check can be left out
    // (the editor checks a row that way before playing it).
    static std::optional<TCheckFailure> firstFailedCheck(const CameraRecord& row, bool bCheckName = true);

signals:
    void checkFailed(const QString& sMessage, zelto::TCameraField eField);
    void databaseError(const QString& sMessage);
    void stateChanged(zelto::TQueryState eState);
    void currentRowChanged(int nIndex);
    void rowChanged(int nIndex);
    void refreshed();
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int nIndex);
    void rowInserted(int nIndex);
    void rowAboutToBeRemoved(int nIndex);
    void rowRemoved(int nIndex);

private:
    struct Row {
        CameraRecord rec;
        QString storedName; // the key the row has in the table
        bool storedNameNull = false;
        QString storedPassword;  // the column as stored, kept so an unchanged password is written back as it was
        QString storedSubStream; // likewise for the password inside the sub stream address
        TBookmark id = 0;
    };

    void QSelectAfterInsert();
    Result<void> QSelectBeforePost();
    void QSelectError(QString& sMessage);

    Result<void> readRows();
    void cleanStoredSubStreams();
    Result<void> runStatement(const QString& sSql);
    Result<void> writeOneRow(SqliteStatement& statement, bool bNoRowIsFine);
    Result<void> insertRow(const CameraRecord& rec, QString& sStoredPassword, QString& sStoredSubStream);
    Result<void> updateRow(
        const Row& row, const CameraRecord& rec, QString& sStoredPassword, QString& sStoredSubStream);
    Result<void> deleteStoredRow(const Row& row);
    QString passwordToStore(const Row* row, const CameraRecord& rec) const;
    QString subStreamToStore(const Row* row, const CameraRecord& rec) const;
    Failure reportDatabaseError(QString sMessage);
    Result<void> databaseReady();

    bool leavePending();
    bool moveTo(int nIndex);
    void setCurrent(int nIndex);
    void announceCurrent(int nIndex);
    void setState(TQueryState eState);
    void notifyRowChanged(int nIndex);
    void discardRows();
    void retireRows();
    void removeRowAt(int nIndex);
    TBookmark newBookmark() { return ++m_nLastBookmark; }

    TCameraDatabase& m_cDb;
    QString m_sOrderingLine;
    TQueryState m_eState = TQueryState::Inactive;
    std::vector<Row> m_yRows;
    CameraRecord m_cPending;
    int m_nCurrent = -1;
    int m_nBeforeInsert = -1;
    bool m_bEof = true;

    TBookmark m_nLastBookmark = 0;
    QHash<QString, TBookmark> m_hRetiredBookmarks; // by name, so bookmarks outlive a re-open
    mutable QHash<TBookmark, int> m_hIndexOfBookmark;
    mutable bool m_bIndexValid = false;

    int m_nSuspend = 0;
    bool m_bMovedWhileSuspended = false;
};

} // namespace zelto
