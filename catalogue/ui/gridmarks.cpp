/*
 * Holds marked bookmarks in a set and looks up each one's present row in the query when they are
 * asked for in grid order.
 */
#include "catalogue/ui/gridmarks.h"

#include <algorithm>
#include <utility>

void TGridMarks::setMarked(zelto::TBookmark nBookmark, bool bMarked)
{
    if (nBookmark == 0)
        return;
    if (bMarked)
        m_hMarks.insert(nBookmark);
    else
        m_hMarks.remove(nBookmark);
}

std::vector<zelto::TBookmark> TGridMarks::inGridOrder() const
{
    std::vector<std::pair<int, zelto::TBookmark>> rows;
    rows.reserve(size_t(m_hMarks.size()));
    for (zelto::TBookmark mark : m_hMarks) {
        const int index = m_cQuery.indexOfBookmark(mark);
        // A negative index means the query has no such row; the mark stays set but is left out.
        if (index >= 0)
            rows.emplace_back(index, mark);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<zelto::TBookmark> ordered;
    ordered.reserve(rows.size());
    for (const auto& row : rows)
        ordered.push_back(row.second);
    return ordered;
}
