#pragma once

#include <QSet>

#include <vector>

#include "catalogue/cameraquery.h"

// The catalogue editor's marked rows: bookmarks of the catalogue query, independent of its current row
// and of any selection. Read back in the order the rows stand in the grid.
class TGridMarks {
public:
    explicit TGridMarks(const zelto::TCameraQuery& query) : m_cQuery(query) { }

    bool isRowMarked(int nRow) const { return m_hMarks.contains(m_cQuery.bookmarkAt(nRow)); }
    bool isMarked(zelto::TBookmark nBookmark) const { return m_hMarks.contains(nBookmark); }
    void setMarked(zelto::TBookmark nBookmark, bool bMarked);
    void clear() { m_hMarks.clear(); }
    // The marked rows still in the catalogue, from the top of the grid down.
    std::vector<zelto::TBookmark> inGridOrder() const;

private:
    const zelto::TCameraQuery& m_cQuery;
    QSet<zelto::TBookmark> m_hMarks;
};
