/*
 * Keeps the catalogue's rows in memory with one current row and at most one row being edited, and
 * writes changes to SQLite one row at a time. Opening reads the rows; editing or appending fills
 * m_cPending, and post checks those values, writes them and only then moves them into the row.
 * Moving and reopening post first, so a row that cannot be saved holds the cursor where it is.
 * Bound views follow by signals, and those sent before and after a row is added or removed must
 * enclose the change to m_yRows.
 */
#include "catalogue/cameraquery.h"

#include "catalogue/cameradatabase.h"
#include "catalogue/sqlitestatement.h"
#include "catalogue/streamaddress.h"
#include "settings/logcategories.h"
#include "settings/passwordprotector.h"
#include "settings/urluserinfo.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include <sqlite3.h>

namespace zelto {

const QString TCameraQuery::SelectLine = QStringLiteral("select * from zelto ");
const QString TCameraQuery::DefaultOrderingLine = QStringLiteral("order by name asc");
// The messages are functions rather than constants, so each call is translated by the translator
// installed at that moment.
QString TCameraQuery::MsgNoName()
{
    return tr("Не сте въвели Име.");
}

QString TCameraQuery::MsgNoWidth()
{
    return tr("Не сте въвели ширина.");
}

QString TCameraQuery::MsgNoHeight()
{
    return tr("Не сте въвели височина.");
}

QString TCameraQuery::MsgNoUrl()
{
    return tr("Не сте въвели URL.");
}

QString TCameraQuery::MsgDuplicateName()
{
    return tr("Вече има такова Име");
}

QString TCameraQuery::MsgRowGone()
{
    return tr("Записът вече не съществува в базата.");
}

QString TCameraQuery::MsgManyRows()
{
    return tr("В базата има повече от един запис с това Име.");
}

namespace {

const int kNewRowWidth = 1280;
const int kNewRowHeight = 720;
const QString kDuplicateKeyError = QStringLiteral("UNIQUE constraint failed: zelto.NAME");

// The ordering line is the one piece of SQL not made of bound values, so it may only ever hold
// one of the grid's column names and a direction. A column added later must not hold another's
// name: a title click finds the current direction by looking for the name in the line.
const QRegularExpression& orderingLinePattern()
{
    // The pattern is anchored at both ends, so nothing may follow the direction: "order by name
    // asc" passes, "order by name asc, url" does not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("order by (NAME|PROTOCOL|URL|USERNAME|PASSWORD|COMMENT|SUBSTREAM) (ASC|DESC)")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A file that could not take a later column is written without it.
QString insertStatement(bool bSubStream, bool bOnvif)
{
    // Parameter numbers mean the same here and in the update, which lets bindRecord serve both.
    // ?10 is the update's old name and is left out here, so ONVIF keeps ?11. With a sub stream
    // column but no ONVIF column the lists end in "COMMENT, SUBSTREAM" and "?8, ?9".
    return QStringLiteral("insert into zelto (NAME, PROTOCOL, URL, username, password, width, height, COMMENT%1%2) "
                          "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8%3%4)")
        .arg(bSubStream ? QStringLiteral(", SUBSTREAM") : QString(), bOnvif ? QStringLiteral(", ONVIF") : QString(),
            bSubStream ? QStringLiteral(", ?9") : QString(), bOnvif ? QStringLiteral(", ?11") : QString());
}
QString updateStatement(bool bSubStream, bool bOnvif)
{
    // ?1 is the new name and ?10 the name the row has in the file, so a renamed row is still
    // found. "is" is used because "=" never matches a null name.
    return QStringLiteral("update zelto set NAME = ?1, PROTOCOL = ?2, URL = ?3, username = ?4, password = ?5, "
                          "width = ?6, height = ?7, COMMENT = ?8%1%2 where NAME is ?10")
        .arg(bSubStream ? QStringLiteral(", SUBSTREAM = ?9") : QString(),
            bOnvif ? QStringLiteral(", ONVIF = ?11") : QString());
}
const QString kDeleteStatement = QStringLiteral("delete from zelto where NAME is ?1");
const QString kCleanSubStreamStatement = QStringLiteral("update zelto set SUBSTREAM = ?1 where NAME is ?2");
const int kStoredNameParameter = 10;
const int kOnvifParameter = 11;

// sStoredSubStream is bound only when the statement names the sub stream column (it is not null then),
// the ONVIF address only when bOnvif says the statement names its column.
void bindRecord(SqliteStatement& st, const CameraRecord& rec, const QString& sStoredPassword,
    const QString* sStoredSubStream, bool bOnvif)
{
    st.bindText(1, rec.NAME);
    st.bindText(2, rec.PROTOCOL);
    st.bindText(3, rec.URL);
    st.bindText(4, rec.username);
    st.bindText(5, sStoredPassword);
    st.bindInteger(6, rec.width);
    st.bindInteger(7, rec.height);
    st.bindText(8, rec.COMMENT);
    if (sStoredSubStream)
        st.bindText(9, *sStoredSubStream);
    if (bOnvif)
        st.bindText(kOnvifParameter, rec.ONVIF);
}

// A null name and an empty one are different keys to "is", so the null must be bound as null to
// find its row again.
void bindStoredName(SqliteStatement& st, int nIndex, const QString& sName, bool bNull)
{
    if (bNull)
        st.bindNull(nIndex);
    else
        st.bindText(nIndex, sName);
}

} // namespace

TCameraQuery::TCameraQuery(TCameraDatabase& DB, QObject* parent)
    : QObject(parent), m_cDb(DB), m_sOrderingLine(DefaultOrderingLine)
{
}

QStringList TCameraQuery::SQL() const
{
    // readRows joins the two parts with a newline into one statement.
    return {SelectLine, m_sOrderingLine};
}

// Only stores the line; the rows keep their order until the next open. A refused line leaves the
// old one in force.
bool TCameraQuery::setOrderingLine(const QString& sLine)
{
    if (!orderingLinePattern().match(sLine).hasMatch())
        return false;
    m_sOrderingLine = sLine;
    return true;
}

// Sorts by the given column, turning the direction round when the line already sorts upwards by
// it. From "order by name asc", "Name" gives "order by NAME desc", and a second call gives "order
// by NAME asc". Opening again puts the cursor on the first row.
bool TCameraQuery::SortByField(const QString& sField)
{
    const QString field = sField.toUpper();
    const bool ascendingNow =
        m_sOrderingLine.toUpper().contains(field) && m_sOrderingLine.contains(QLatin1String("asc"));
    const QString line =
        QStringLiteral("order by ") + field + (ascendingNow ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    // Checked before anything is posted: a column outside the pattern, such as "width", returns
    // false and leaves the pending row alone.
    if (!orderingLinePattern().match(line).hasMatch())
        return false;
    // The line changes only after the pending row is saved, so a failed post keeps line and rows
    // in step.
    if (!leavePending())
        return false;
    m_sOrderingLine = line;
    return open().ok();
}

// ---- opening and closing -------------------------------------------------------------------

Result<void> TCameraQuery::open()
{
    // Posting comes first because the reload replaces every row, and a pending row would be lost
    // with them.
    if (Result<void> posted = post(); !posted.ok())
        return posted;
    if (Result<void> ready = databaseReady(); !ready.ok())
        return ready;
    // From here to reset the rows are in flux. The cursor, end flag and state are all set before
    // reset is sent, so a listener that reads back finds them matching the new rows.
    emit aboutToReset();
    retireRows();
    Result<void> read = readRows();
    m_nCurrent = m_yRows.empty() ? -1 : 0;
    m_bEof = m_yRows.empty();
    // A failed read has left no rows, so the query ends up inactive with current row -1.
    m_eState = read.ok() ? TQueryState::Browse : TQueryState::Inactive;
    m_bIndexValid = false;
    emit reset();
    emit stateChanged(m_eState);
    emit currentRowChanged(m_nCurrent);
    return read;
}

// The rows are dropped even when the pending one could not be saved; the result is then that
// post's failure. The database connection stays open.
Result<void> TCameraQuery::close()
{
    Result<void> saved = post();
    if (isActive())
        discardRows();
    return saved;
}

// Remembers each row's bookmark under its stored name, so a later read can give the same row the
// same bookmark. It must run before m_eState changes, since the state tells whether the last row
// was ever written.
void TCameraQuery::retireRows()
{
    for (const Row& row : m_yRows) {
        if (m_eState == TQueryState::Insert && &row == &m_yRows.back())
            continue; // never written, so it cannot come back
        m_hRetiredBookmarks.insert(row.storedName, row.id);
    }
    m_yRows.clear();
}

void TCameraQuery::discardRows()
{
    emit aboutToReset();
    retireRows();
    m_nCurrent = -1;
    m_bEof = true;
    m_eState = TQueryState::Inactive;
    m_bIndexValid = false;
    emit reset();
    emit stateChanged(m_eState);
    emit currentRowChanged(-1);
}

Result<void> TCameraQuery::readRows()
{
    m_yRows.clear();
    SqliteStatement select(m_cDb.handle(), SQL().join(QLatin1Char('\n')));
    // Returning here leaves the retired bookmarks in place, so a later successful read can still
    // hand them out.
    if (!select.isPrepared())
        return reportDatabaseError(select.errorMessage());
    // "select *" returns whatever columns the file has, in its own order, so each is matched by
    // name. One that is no known field stays empty here and is skipped in every row.
    std::vector<std::optional<TCameraField>> columns;
    for (int i = 0; i < select.columnCount(); ++i)
        columns.push_back(CameraFields::byName(select.columnName(i)));

    // Emptied by the exchange: bookmarks of names that do not turn up in this read are forgotten.
    QHash<QString, TBookmark> retired = std::exchange(m_hRetiredBookmarks, {});
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < int(columns.size()); ++i) {
            if (!columns[i])
                continue;
            const TCameraField field = *columns[i];
            if (CameraFields::info(field).isInteger) {
                CameraFields::setInteger(row.rec, field, int(select.columnInteger(i)));
            } else if (field == TCameraField::Password) {
                // The stored form is kept beside the readable one, because passwordToStore needs
                // both to tell whether the password was changed.
                row.storedPassword = select.columnText(i);
                row.rec.password = PasswordProtector::reveal(row.storedPassword);
            } else if (field == TCameraField::SubStream) {
                row.storedSubStream = select.columnText(i);
                row.rec.SUBSTREAM = UrlUserInfo(row.storedSubStream).withRevealedPassword();
            } else {
                CameraFields::setText(row.rec, field, select.columnText(i));
                if (field == TCameraField::Name)
                    row.storedNameNull = select.columnIsNull(i);
            }
        }
        row.storedName = row.rec.NAME;
        row.id = retired.take(row.rec.NAME); // taken, so two rows never share one
        // take gives 0 for a name without a retired bookmark, so 0 can stand for "none"
        // throughout.
        if (row.id == 0)
            row.id = newBookmark();
        m_yRows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // A read that breaks off halfway shows no rows rather than a part of the catalogue.
        m_yRows.clear();
        return reportDatabaseError(select.errorMessage());
    }
    cleanStoredSubStreams();
    return {};
}

// Earlier builds stored a sub stream address with the row's own login inside it (its password protected),
// which then went to the camera twice. Such an address is rewritten without the login; a file that cannot
// be written keeps it, and the row plays right all the same.
void TCameraQuery::cleanStoredSubStreams()
{
    if (!storesField(TCameraField::SubStream))
        return;
    for (Row& row : m_yRows) {
        if (!DropRowLoginFromSubStream(row.rec))
            continue;
        SqliteStatement update(m_cDb.handle(), kCleanSubStreamStatement);
        if (update.isPrepared()) {
            update.bindText(1, row.rec.SUBSTREAM);
            bindStoredName(update, 2, row.storedName, row.storedNameNull);
        }
        // storedSubStream must mirror what is in the file, so it follows only a write that
        // succeeded.
        if (update.isPrepared() && update.execute())
            row.storedSubStream = row.rec.SUBSTREAM;
        else
            qCWarning(lcCatalogue).noquote()
                << m_cDb.path() << "sub stream of" << row.rec.NAME << "left with its login:" << update.errorMessage();
    }
}

// ---- moving ----------------------------------------------------------------------------------

bool TCameraQuery::leavePending()
{
    return post().ok();
}

// The common end of all moves. It does not check the range, so callers pass an index that exists;
// an empty list is refused here, which covers last() asking for -1.
bool TCameraQuery::moveTo(int nIndex)
{
    if (!isActive() || !leavePending())
        return false;
    if (m_yRows.empty())
        return false;
    // Cleared even when the index stays the same, so going to the last row after next() ran off
    // the end resets the flag.
    m_bEof = false;
    setCurrent(nIndex);
    return true;
}

void TCameraQuery::setCurrent(int nIndex)
{
    if (nIndex == m_nCurrent)
        return;
    m_nCurrent = nIndex;
    // While refresh is suspended a move is only noted, and resumeRefresh sends one signal for
    // however many there were.
    if (m_nSuspend > 0)
        m_bMovedWhileSuspended = true;
    else
        emit currentRowChanged(m_nCurrent);
}

// After rows went away the views' current row may be anywhere; tell them even when the index is the same.
void TCameraQuery::announceCurrent(int nIndex)
{
    m_nCurrent = -1;
    setCurrent(nIndex);
}

bool TCameraQuery::first()
{
    return moveTo(0);
}

bool TCameraQuery::prior()
{
    // On the first row this stays at 0 and still returns true.
    return moveTo(std::max(m_nCurrent - 1, 0));
}

bool TCameraQuery::next()
{
    if (!isActive() || !leavePending())
        return false;
    // Running off the end sets the flag but keeps the last row current: with 3 rows and current
    // row 2, 2 + 1 >= 3 ends the walk.
    if (m_nCurrent + 1 >= recordCount()) {
        m_bEof = true;
        return false;
    }
    return moveTo(m_nCurrent + 1);
}

bool TCameraQuery::last()
{
    return moveTo(recordCount() - 1);
}

// Record numbers count from 1, indexes from 0: record 1 is index 0.
bool TCameraQuery::setRecNo(int nRecNo)
{
    if (nRecNo < 1 || nRecNo > recordCount())
        return false;
    return moveTo(nRecNo - 1);
}

// The comparison is exact, case included, and the first match wins. The pending row is posted even
// when the name is then not found.
bool TCameraQuery::locate(const QString& sName)
{
    if (!isActive() || !leavePending())
        return false;
    for (int i = 0; i < recordCount(); ++i) {
        if (m_yRows[size_t(i)].rec.NAME == sName)
            return moveTo(i);
    }
    return false;
}

// Compares the address each row would play. It reads the saved rows, so unposted edits do not
// count; no match gives an empty string.
QString TCameraQuery::nameOfAddress(const QString& sUrl) const
{
    for (const Row& row : m_yRows) {
        if (SameStreamAddress(PlayRow(row.rec), sUrl))
            return row.rec.NAME;
    }
    return QString();
}

// ---- bookmarks -------------------------------------------------------------------------------

TBookmark TCameraQuery::bookmark() const
{
    return bookmarkAt(m_nCurrent);
}

TBookmark TCameraQuery::bookmarkAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= recordCount())
        return 0;
    return m_yRows[size_t(nIndex)].id;
}

// The lookup table is rebuilt on the first call after rows were read, added or removed. Code that
// changes the order or number of m_yRows must clear m_bIndexValid, or old indexes come back.
int TCameraQuery::indexOfBookmark(TBookmark nBookmark) const
{
    if (!m_bIndexValid) {
        m_hIndexOfBookmark.clear();
        for (int i = 0; i < recordCount(); ++i)
            m_hIndexOfBookmark.insert(m_yRows[size_t(i)].id, i);
        m_bIndexValid = true;
    }
    return m_hIndexOfBookmark.value(nBookmark, -1);
}

bool TCameraQuery::gotoBookmark(TBookmark nBookmark)
{
    if (!isActive() || !leavePending())
        return false;
    const int index = indexOfBookmark(nBookmark);
    return index >= 0 && moveTo(index);
}

// ---- editing ---------------------------------------------------------------------------------

void TCameraQuery::setState(TQueryState eState)
{
    if (eState == m_eState)
        return;
    m_eState = eState;
    emit stateChanged(m_eState);
}

// Adds an empty row at the end, in memory only; the file gets it at post. The old current row is
// remembered so that cancel can return to it.
bool TCameraQuery::append()
{
    if (!isActive() || !leavePending())
        return false;
    const int index = recordCount();
    m_nBeforeInsert = m_nCurrent;
    emit rowAboutToBeInserted(index);
    Row row;
    row.id = newBookmark();
    m_yRows.push_back(row);
    m_bIndexValid = false;
    m_cPending = CameraRecord();
    // Set directly, as the signal has to wait until the views know of the new row.
    m_eState = TQueryState::Insert;
    QSelectAfterInsert();
    m_nCurrent = index; // the pending values belong to the new row from the start
    m_bEof = false;
    emit rowInserted(index);
    emit stateChanged(m_eState);
    announceCurrent(index);
    return true;
}

void TCameraQuery::QSelectAfterInsert()
{
    m_cPending.width = kNewRowWidth;
    m_cPending.height = kNewRowHeight;
}

// Starts editing the current row on a copy, so cancel needs only to drop the copy. A row already
// being edited or inserted keeps its pending values.
bool TCameraQuery::edit()
{
    if (!isActive() || m_nCurrent < 0)
        return false;
    if (isPending())
        return true;
    m_cPending = m_yRows[size_t(m_nCurrent)].rec;
    setState(TQueryState::Edit);
    return true;
}

// Saves the pending values, or succeeds at once when there are none. On failure the state stays
// Edit or Insert, so the values can be corrected and posted again. The row keeps its place in the
// list, even under a new name, until the next open.
Result<void> TCameraQuery::post()
{
    if (!isPending())
        return {};
    if (Result<void> checked = QSelectBeforePost(); !checked.ok())
        return checked;
    if (Result<void> ready = databaseReady(); !ready.ok())
        return ready;
    DropRowLoginFromSubStream(m_cPending);
    Row& row = m_yRows[size_t(m_nCurrent)];
    QString storedPassword;
    QString storedSubStream;
    Result<void> written = m_eState == TQueryState::Insert
        ? insertRow(m_cPending, storedPassword, storedSubStream)
        : updateRow(row, m_cPending, storedPassword, storedSubStream);
    if (!written.ok())
        return written;
    // Reached only after the commit. The stored values must be refreshed with the record: the next
    // update finds the row by storedName.
    row.rec = m_cPending;
    row.storedName = m_cPending.NAME;
    row.storedNameNull = false;
    row.storedPassword = storedPassword;
    row.storedSubStream = storedSubStream;
    setState(TQueryState::Browse);
    notifyRowChanged(m_nCurrent);
    return {};
}

bool TCameraQuery::cancel()
{
    if (m_eState == TQueryState::Insert) {
        // The state goes back first, so record() stops answering with the pending values before
        // the row is removed.
        setState(TQueryState::Browse);
        removeRowAt(m_nCurrent);
        // With 5 rows and row 2 current, append goes to index 5 and cancel returns to 2.
        announceCurrent(m_nBeforeInsert >= 0 && m_nBeforeInsert < recordCount() ? m_nBeforeInsert : recordCount() - 1);
        return true;
    }
    if (m_eState == TQueryState::Edit) {
        setState(TQueryState::Browse);
        notifyRowChanged(m_nCurrent);
    }
    return true;
}

bool TCameraQuery::deleteRow()
{
    if (!isActive() || m_nCurrent < 0)
        return false;
    // A new row is not in the file yet, so deleting it is the same as cancelling it.
    if (m_eState == TQueryState::Insert)
        return cancel();
    // The file comes first; if it refuses, the row, the state and any pending edit stay as they
    // were.
    if (!databaseReady().ok() || !deleteStoredRow(m_yRows[size_t(m_nCurrent)]).ok())
        return false;
    setState(TQueryState::Browse);
    const int index = m_nCurrent;
    removeRowAt(index);
    // The row that moved up becomes current, or the new last one: of 5 rows, deleting index 1
    // stays at 1, deleting index 4 goes to 3.
    announceCurrent(std::min(index, recordCount() - 1));
    m_bEof = m_yRows.empty();
    return true;
}

void TCameraQuery::removeRowAt(int nIndex)
{
    emit rowAboutToBeRemoved(nIndex);
    m_yRows.erase(m_yRows.begin() + nIndex);
    m_bIndexValid = false;
    // Corrected before rowRemoved, so a listener reading the current row then does not reach past
    // the end.
    if (m_nCurrent >= recordCount())
        m_nCurrent = recordCount() - 1;
    emit rowRemoved(nIndex);
}

Result<void> TCameraQuery::QSelectBeforePost()
{
    const auto failure = firstFailedCheck(m_cPending);
    if (!failure)
        return {};
    emit checkFailed(failure->message, failure->field);
    return Failure{failure->message};
}

// Only the first failure is reported, in the order name, width, height, URL. Trimming serves the
// test alone, so a name of blanks counts as missing while the record is left unchanged.
std::optional<TCheckFailure> TCameraQuery::firstFailedCheck(const CameraRecord& row, bool bCheckName)
{
    if (bCheckName && row.NAME.trimmed().isEmpty())
        return TCheckFailure{MsgNoName(), TCameraField::Name};
    if (row.width == 0)
        return TCheckFailure{MsgNoWidth(), TCameraField::Width};
    if (row.height == 0)
        return TCheckFailure{MsgNoHeight(), TCameraField::Height};
    if (row.URL.trimmed().isEmpty())
        return TCheckFailure{MsgNoUrl(), TCameraField::Url};
    return std::nullopt;
}

// Replaces SQLite's duplicate key error with the user's wording; other messages pass unchanged.
void TCameraQuery::QSelectError(QString& sMessage)
{
    if (sMessage.contains(kDuplicateKeyError))
        sMessage = MsgDuplicateName();
}

// The signal and the returned failure carry the same, already reworded text.
Failure TCameraQuery::reportDatabaseError(QString sMessage)
{
    QSelectError(sMessage);
    emit databaseError(sMessage);
    return Failure{sMessage};
}

Result<void> TCameraQuery::databaseReady()
{
    if (m_cDb.isOpen())
        return {};
    return reportDatabaseError(QStringLiteral("unable to open database file"));
}

// ---- writing ---------------------------------------------------------------------------------

QString TCameraQuery::passwordToStore(const Row* row, const CameraRecord& rec) const
{
    // An unchanged password goes back exactly as stored, so a value this user cannot decrypt
    // (it read as "") is never overwritten by editing another field of the row.
    if (row && rec.password == row->rec.password && PasswordProtector::isProtected(row->storedPassword))
        return row->storedPassword;
    // A password stored unprotected also ends up here when unchanged, so it becomes protected the
    // next time its row is written.
    return PasswordProtector::protect(rec.password);
}

QString TCameraQuery::subStreamToStore(const Row* row, const CameraRecord& rec) const
{
    // As with the password: an unchanged address keeps the protected password it was stored with.
    if (row && rec.SUBSTREAM == row->rec.SUBSTREAM &&
        PasswordProtector::isProtected(UrlUserInfo(row->storedSubStream).password()))
        return row->storedSubStream;
    return UrlUserInfo(rec.SUBSTREAM).withProtectedPassword();
}

Result<void> TCameraQuery::runStatement(const QString& sSql)
{
    SqliteStatement statement(m_cDb.handle(), sSql);
    if (statement.isPrepared() && statement.execute())
        return {};
    return Failure{statement.errorMessage()};
}

// A table made by another tool may lack the key, so one name can stand for several rows; a write
// that would touch more than one row (or, for an update, none) is undone instead of committed.
Result<void> TCameraQuery::writeOneRow(SqliteStatement& statement, bool bNoRowIsFine)
{
    if (!statement.isPrepared())
        return reportDatabaseError(statement.errorMessage());
    // Outside a transaction the savepoint opens one, and its release is the commit, which can fail
    // (the file is busy). The connection must then not stay inside it: the next write would only
    // nest into it and never reach the file.
    const bool bOpensTransaction = sqlite3_get_autocommit(m_cDb.handle()) != 0;
    if (Result<void> opened = runStatement(QStringLiteral("savepoint zelto_row")); !opened.ok())
        return reportDatabaseError(opened.error());
    Result<void> written;
    // The count is checked while the savepoint is still open, because after the release the change
    // could no longer be undone.
    if (!statement.execute())
        written = Failure{statement.errorMessage()};
    else if (statement.changes() > 1)
        written = Failure{MsgManyRows()};
    else if (statement.changes() == 0 && !bNoRowIsFine)
        written = Failure{MsgRowGone()};
    else
        written = runStatement(QStringLiteral("release zelto_row"));
    // Every branch but a successful release leaves a failure here, including a commit that was
    // refused.
    if (written.ok())
        return written;
    // Undone as far as it goes; what the user hears about is the write that failed.
    if (bOpensTransaction) {
        (void)runStatement(QStringLiteral("rollback"));
    } else {
        (void)runStatement(QStringLiteral("rollback to zelto_row"));
        (void)runStatement(QStringLiteral("release zelto_row"));
    }
    return reportDatabaseError(written.error());
}

// Hands back the stored forms so that post can keep them in the row without protecting the values
// a second time.
Result<void> TCameraQuery::insertRow(const CameraRecord& rec, QString& sStoredPassword, QString& sStoredSubStream)
{
    sStoredPassword = passwordToStore(nullptr, rec);
    sStoredSubStream = subStreamToStore(nullptr, rec);
    const bool bSubStream = storesField(TCameraField::SubStream);
    const bool bOnvif = storesField(TCameraField::Onvif);
    SqliteStatement insert(m_cDb.handle(), insertStatement(bSubStream, bOnvif));
    if (insert.isPrepared())
        bindRecord(insert, rec, sStoredPassword, bSubStream ? &sStoredSubStream : nullptr, bOnvif);
    return writeOneRow(insert, false);
}

Result<void> TCameraQuery::updateRow(
    const Row& row, const CameraRecord& rec, QString& sStoredPassword, QString& sStoredSubStream)
{
    sStoredPassword = passwordToStore(&row, rec);
    sStoredSubStream = subStreamToStore(&row, rec);
    const bool bSubStream = storesField(TCameraField::SubStream);
    const bool bOnvif = storesField(TCameraField::Onvif);
    SqliteStatement update(m_cDb.handle(), updateStatement(bSubStream, bOnvif));
    if (update.isPrepared()) {
        bindRecord(update, rec, sStoredPassword, bSubStream ? &sStoredSubStream : nullptr, bOnvif);
        // The row is looked up by the name last read or written, not by the one in rec, which the
        // user may have changed.
        bindStoredName(update, kStoredNameParameter, row.storedName, row.storedNameNull);
    }
    return writeOneRow(update, false);
}

Result<void> TCameraQuery::deleteStoredRow(const Row& row)
{
    // A row another program removed already is simply gone from the view as well.
    SqliteStatement remove(m_cDb.handle(), kDeleteStatement);
    if (remove.isPrepared())
        bindStoredName(remove, 1, row.storedName, row.storedNameNull);
    return writeOneRow(remove, true);
}

// ---- fields ----------------------------------------------------------------------------------

bool TCameraQuery::hasField(const QString& sName) const
{
    return CameraFields::byName(sName).has_value();
}

bool TCameraQuery::storesField(TCameraField eField) const
{
    return m_cDb.hasColumn(eField);
}

CameraRecord TCameraQuery::currentRecord() const
{
    return m_nCurrent < 0 ? CameraRecord() : record(m_nCurrent);
}

// The current row answers with its pending values while it is edited, so views show what is being
// typed. The index must exist, and the reference is good only until the rows or the pending record
// change.
const CameraRecord& TCameraQuery::record(int nIndex) const
{
    if (isPending() && nIndex == m_nCurrent)
        return m_cPending;
    return m_yRows[size_t(nIndex)].rec;
}

// An unknown field and no current row both give an empty string, just like an empty field.
QString TCameraQuery::fieldText(const QString& sName) const
{
    const auto field = CameraFields::byName(sName);
    if (!field || m_nCurrent < 0)
        return QString();
    return CameraFields::text(record(m_nCurrent), *field);
}

int TCameraQuery::fieldInt(const QString& sName) const
{
    const auto field = CameraFields::byName(sName);
    if (!field || m_nCurrent < 0)
        return 0;
    return CameraFields::integer(record(m_nCurrent), *field);
}

// Starts an edit if none is running and changes only the pending copy; nothing reaches the file
// before post.
bool TCameraQuery::setField(TCameraField eField, const QString& sValue)
{
    if (!edit())
        return false;
    CameraFields::setText(m_cPending, eField, sValue);
    notifyRowChanged(m_nCurrent);
    return true;
}

bool TCameraQuery::setFieldText(const QString& sName, const QString& sValue)
{
    const auto field = CameraFields::byName(sName);
    return field && setField(*field, sValue);
}

bool TCameraQuery::setFieldInt(const QString& sName, int nValue)
{
    return setFieldText(sName, QString::number(nValue));
}

// ---- refresh of the bound views --------------------------------------------------------------

void TCameraQuery::notifyRowChanged(int nIndex)
{
    if (m_nSuspend == 0)
        emit rowChanged(nIndex);
}

// Calls nest, so each needs its own resumeRefresh.
void TCameraQuery::suspendRefresh()
{
    ++m_nSuspend;
}

void TCameraQuery::resumeRefresh()
{
    // After two suspends the first resume goes from 2 to 1 and stays silent, the second reaches 0
    // and refreshes. A resume without a suspend does nothing.
    if (m_nSuspend == 0 || --m_nSuspend > 0)
        return;
    emit refreshed();
    // Sent after refreshed, and the mark is cleared before the signal, so a listener that suspends
    // and resumes again does not repeat it.
    if (std::exchange(m_bMovedWhileSuspended, false))
        emit currentRowChanged(m_nCurrent);
}

} // namespace zelto
