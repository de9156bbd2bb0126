/*
 * Stores the journal's rows as packed blocks cut from large chunks, reads them back as cells, and
 * sorts and totals them. setLayout gives each kept position a slot and comes before newRow, which
 * sizes a builder by the slot count. A builder's cells go through pack, which writes fixed-size
 * cells and then the row's characters into one block; the readers find a cell by its slot and its
 * text by an offset. A row without a block is not loaded, and m_unloaded counts such rows through
 * each change. Reordering moves the small Row records, while the blocks stay where they are until
 * the table is cleared or destroyed.
 */
#include "journal/JournalTable.h"

#include "journal/JournalSearches.h"

#include <QHash>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// A cell's texts are kept up to this length.
constexpr qsizetype kMaxText = 0xFFFF;
// The store grows by chunks of this many cells (24 bytes each): below the
// size the allocator maps on its own, so that a new load reuses the memory
// of the last one.
constexpr std::size_t kChunkCells = 4096;
// A table of many rows (every row of a long list) grows by chunks of 2 MB
// instead, each asked to be one page of the system's large pages: one page
// fault where small pages take five hundred, each taken while the rows are
// written.
constexpr std::size_t kLargeChunkBytes = std::size_t(2) << 20;
// Sixteen chunks of 4096 cells are 65536 cells, 1.5 MB at 24 bytes each; a table that fits in them
// maps no large chunk.
constexpr std::size_t kSmallChunksBeforeLarge = 16;

}  // namespace

// Numbers the kept positions from 0 in rising order: with only 3 and 7 written, 3 gets slot 0 and
// 7 gets slot 1.
void JournalTable::setLayout(const std::array<bool, kJournalKindCount + 1>& written)
{
    // The rows must go first: charsOf finds a block's characters behind m_slots cells, so a block
    // packed under another slot count would be misread.
    clear();
    m_slots = 0;
    m_slotOf.fill(-1);
    for (int p = 1; p <= kJournalKindCount; ++p) {
        if (written[std::size_t(p)])
            m_slotOf[std::size_t(p)] = m_slots++;
    }
}

bool JournalTable::isWritten(int position) const
{
    return position >= 1 && position <= kJournalKindCount && m_slotOf[std::size_t(position)] >= 0;
}

// Rows and chunks go together, because each loaded row points into a chunk. The zero chunk size
// makes the next allocate start a new chunk.
void JournalTable::clear()
{
    m_rows.clear();
    m_chunks.clear();
    m_chunkSize = m_chunkUsed = m_allocated = 0;
    m_unloaded = 0;
}

JournalTable::Chunk::~Chunk()
{
    // A chunk that was moved from holds null and owns nothing, so growing m_chunks does not free
    // the memory twice.
    if (!m_cells)
        return;
    if (m_mapped)
        munmap(m_cells, m_bytes);
    else
        std::free(m_cells);
}

namespace {

// 2 MB of memory of its own, on a 2 MB boundary (where a large page can
// stand), asked to be such a page; null when the system has none to give.
void* mapLargeChunk()
{
    // Twice the size is mapped because the system promises only small-page alignment; 4 MB holds a
    // whole aligned 2 MB stretch wherever it starts.
    void* p = mmap(nullptr, 2 * kLargeChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    // Rounds the start up to the next 2 MB boundary. A mapping that starts at 3 MB gives 4 MB: 1
    // MB is returned before it and 1 MB after it. One that starts on a boundary loses nothing in
    // front and 2 MB behind.
    const std::uintptr_t aligned = (start + kLargeChunkBytes - 1) & ~std::uintptr_t(kLargeChunkBytes - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (const std::size_t tail = kLargeChunkBytes - (aligned - start); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + kLargeChunkBytes), tail);
#ifdef MADV_HUGEPAGE
    // Only a hint, so its result is ignored: the memory works with small pages too.
    madvise(reinterpret_cast<void*>(aligned), kLargeChunkBytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

// Cuts the next cells from the last chunk. When they do not fit, a new chunk is begun and the rest
// of the old one stays unused, so a block never spans two chunks. The memory is not initialised;
// pack fills it. Even a request for zero cells gives a non-null pointer, which matters because a
// null block means a row that is not loaded.
JournalTable::Packed* JournalTable::allocate(std::size_t cells)
{
    if (m_chunks.empty() || m_chunkUsed + cells > m_chunkSize) {
        void* memory = nullptr;
        bool mapped = false;
        // A block larger than 2 MB cannot use a mapped chunk and takes the allocator's path below.
        if (m_chunks.size() >= kSmallChunksBeforeLarge && cells * sizeof(Packed) <= kLargeChunkBytes) {
            memory = mapLargeChunk();
            mapped = memory != nullptr;
        }
        // A mapped chunk holds 87381 cells of 24 bytes, with 8 bytes left over. From the
        // allocator, a block of more than 4096 cells gets a chunk of exactly its own size.
        m_chunkSize = mapped ? kLargeChunkBytes / sizeof(Packed) : std::max(kChunkCells, cells);
        if (!mapped)
            memory = std::malloc(m_chunkSize * sizeof(Packed));
        if (!memory)
            throw std::bad_alloc();
        m_chunks.emplace_back(static_cast<Packed*>(memory), m_chunkSize * sizeof(Packed), mapped);
        m_chunkUsed = 0;
        m_allocated += m_chunkSize;
    }
    Packed* p = m_chunks.back().cells() + m_chunkUsed;
    m_chunkUsed += cells;
    return p;
}

int JournalTable::findOrder(qint64 id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return int(i);
    }
    return -1;
}

// Builds the new row list from the old one by ID. Loaded rows keep block and colours, orders
// missing from ids drop out, and m_unloaded is counted afresh.
void JournalTable::setOrder(const std::vector<qint64>& ids)
{
    QHash<qint64, std::size_t> read;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // Only loaded rows are worth finding again, and the first of an order wins.
        if (m_rows[i].block && !read.contains(m_rows[i].id))
            read.insert(m_rows[i].id, i);
    }
    std::vector<Row> rows(ids.size());
    m_unloaded = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto it = read.constFind(ids[i]);
        if (it != read.constEnd()) {
            rows[i] = m_rows[*it];
            // Each loaded row is used once: for ids 7, 7 the first takes the cells and the second
            // becomes an unloaded row.
            read.erase(it);
        } else {
            rows[i].id = ids[i];
            ++m_unloaded;
        }
    }
    m_rows = std::move(rows);
}

void JournalTable::insertUnloaded(int row, qint64 id)
{
    Row r;
    r.id = id;
    m_rows.insert(m_rows.begin() + row, r);
    ++m_unloaded;
}

void JournalTable::reverse()
{
    std::reverse(m_rows.begin(), m_rows.end());
}

// The builder keeps a pointer to this table and room for its present slots, so it must not outlive
// the table or a later setLayout.
JournalTable::RowBuilder JournalTable::newRow(qint64 id) const
{
    RowBuilder b;
    b.m_id = id;
    b.m_table = this;
    b.m_cells.resize(std::size_t(m_slots));
    return b;
}

void JournalTable::RowBuilder::reset(qint64 id)
{
    m_id = id;
    colors = {};
    for (JournalCell& c : m_cells)
        c = JournalCell{};
}

// Unlike reset, this leaves the old cells in place; a kept position that is not set again would
// carry the previous order's cell into this row.
void JournalTable::RowBuilder::restart(qint64 id)
{
    m_id = id;
    colors = {};
}

void JournalTable::RowBuilder::set(int position, JournalCell cell)
{
    if (!m_table || !m_table->isWritten(position))
        return;
    m_cells[std::size_t(m_table->m_slotOf[std::size_t(position)])] = std::move(cell);
}

// Measures the texts first, takes one block for cells and characters, then fills it in slot order.
// Both passes must cut texts at kMaxText and skip a note equal to its text by the same test;
// otherwise the characters would overrun the block.
JournalTable::Row JournalTable::pack(const RowBuilder& b)
{
    Row row;
    row.id = b.m_id;
    row.hasFont = b.colors.font.has_value();
    row.font = b.colors.font.value_or(0);
    row.hasBackground = b.colors.background.has_value();
    row.background = b.colors.background.value_or(0);

    qsizetype total = 0;
    for (const JournalCell& c : b.m_cells) {
        total += qMin(c.text.size(), kMaxText);
        if (c.note.isEmpty() || c.note != c.text)
            total += qMin(c.note.size(), kMaxText);
    }
    // One allocation: the cells, then the characters (in whole cells).
    const std::size_t charCells = (std::size_t(total) * sizeof(char16_t) + sizeof(Packed) - 1) / sizeof(Packed);
    // The characters are rounded up to whole cells: 10 take 20 bytes and so 1 cell, 13 take 26
    // bytes and so 2.
    row.block = allocate(std::size_t(m_slots) + charCells);
    // Chunk memory holds leftovers, and the code below sets flags with |= and leaves some fields
    // alone, so each cell needs a known start.
    std::fill_n(row.block, m_slots, Packed{0, 0, 0, 0, 0, 0xFFFF, 0, 0});
    row.chars = quint32(total);
    char16_t* chars = reinterpret_cast<char16_t*>(row.block + m_slots);
    quint32 at = 0;
    auto put = [&](const QString& t, quint16 n) {
        if (n)
            std::memcpy(chars + at, t.constData(), std::size_t(n) * sizeof(char16_t));
        at += n;
    };
    for (int i = 0; i < m_slots; ++i) {
        const JournalCell& c = b.m_cells[std::size_t(i)];
        Packed& p = row.block[std::size_t(i)];
        p.number = c.number;
        p.type = quint8(c.type);
        p.textStart = at;
        p.textLength = quint16(qMin(c.text.size(), kMaxText));
        put(c.text, p.textLength);
        // A note equal to its text is stored once; the flag sends noteView to the text.
        if (!c.note.isEmpty() && c.note == c.text) {
            p.flags |= NoteIsText;
        } else {
            p.noteLength = quint16(qMin(c.note.size(), kMaxText));
            put(c.note, p.noteLength);
        }
        // The font colour and the shape share one field, so a cell with both keeps the font
        // colour.
        if (c.color) {
            p.flags |= HasColor;
            p.color = *c.color;
        } else if (c.shape) {
            p.flags |= HasShape;
            p.color = *c.shape;
        }
        if (c.centredPicture)
            p.flags |= Centred;
        // Number cells need the number field and cells with pictures need the pictures field, so
        // the key is stored only where both are free.
        if (c.sortKey && c.pictures.isEmpty() && c.type != JournalCell::Type::Number
            && c.type != JournalCell::Type::Integer) {
            // The key in the number's place, its group in the pictures'.
            p.flags |= HasKey;
            p.number = *c.sortKey;
            p.pictures = c.sortGroup;
            continue;
        }
        // The first picture takes the lowest four bits: pictures 2 and 5 give 0xFF52. Reading
        // stops at the first 0xF, and pictures after the fourth are not stored.
        quint16 pictures = 0xFFFF;
        for (int k = 0; k < qMin(4, int(c.pictures.size())); ++k) {
            pictures &= quint16(~(0xF << (4 * k)));
            pictures |= quint16((int(c.pictures[k]) & 0xF) << (4 * k));
        }
        p.pictures = pictures;
    }
    return row;
}

void JournalTable::append(const RowBuilder& b)
{
    m_rows.push_back(pack(b));
}

void JournalTable::replace(int row, const RowBuilder& b)
{
    Row& r = m_rows[std::size_t(row)];
    // Checked before the assignment, since a packed row always has a block.
    if (!r.block)
        --m_unloaded;
    r = pack(b);
}

void JournalTable::insert(int row, const RowBuilder& b)
{
    m_rows.insert(m_rows.begin() + row, pack(b));
}

void JournalTable::remove(int row)
{
    if (!m_rows[std::size_t(row)].block)
        --m_unloaded;
    m_rows.erase(m_rows.begin() + row);
}

// The common gate of the cell readers: null for a row out of range, a position not kept or a row
// not loaded, which they turn into an empty cell, 0 or an empty text.
const JournalTable::Packed* JournalTable::packed(int row, int position) const
{
    if (row < 0 || row >= rowCount() || !isWritten(position) || !m_rows[std::size_t(row)].block)
        return nullptr;
    return &cellsOf(m_rows[std::size_t(row)])[m_slotOf[std::size_t(position)]];
}

QStringView JournalTable::textView(const Row& r, const Packed& p) const
{
    return QStringView(charsOf(r) + p.textStart, p.textLength);
}

QStringView JournalTable::noteView(const Row& r, const Packed& p) const
{
    if (p.flags & NoteIsText)
        return textView(r, p);
    // pack puts a note directly behind its text, so it needs no offset of its own.
    return QStringView(charsOf(r) + p.textStart + p.textLength, p.noteLength);
}

JournalCell JournalTable::cell(int row, int position) const
{
    const Packed* p = packed(row, position);
    if (!p)
        return {};
    const Row& r = m_rows[std::size_t(row)];
    JournalCell c;
    c.type = JournalCell::Type(p->type);
    c.number = p->number;
    c.text = textView(r, *p).toString();
    c.note = noteView(r, *p).toString();
    if (p->flags & HasColor)
        c.color = p->color;
    if (p->flags & HasShape)
        c.shape = p->color;
    c.centredPicture = p->flags & Centred;
    // Here the number and picture fields hold the sort key and its group, so the function returns
    // before the group could be decoded as pictures.
    if (p->flags & HasKey) {
        c.sortKey = p->number;
        c.sortGroup = p->pictures;
        c.number = 0;
        return c;
    }
    for (int k = 0; k < 4; ++k) {
        const int pic = (p->pictures >> (4 * k)) & 0xF;
        if (pic == 0xF)
            break;
        c.pictures << JournalPicture(pic);
    }
    return c;
}

double JournalTable::number(int row, int position) const
{
    const Packed* p = packed(row, position);
    if (!p)
        return 0;
    const auto t = JournalCell::Type(p->type);
    // The type test keeps a text cell's sort key from being returned as its number.
    return t == JournalCell::Type::Number || t == JournalCell::Type::Integer ? p->number : 0;
}

QString JournalTable::text(int row, int position) const
{
    const Packed* p = packed(row, position);
    return p ? textView(m_rows[std::size_t(row)], *p).toString() : QString();
}

QString JournalTable::note(int row, int position) const
{
    const Packed* p = packed(row, position);
    return p ? noteView(m_rows[std::size_t(row)], *p).toString() : QString();
}

RowColors JournalTable::colors(int row) const
{
    const Row& r = m_rows[std::size_t(row)];
    RowColors c;
    if (r.hasFont)
        c.font = r.font;
    if (r.hasBackground)
        c.background = r.background;
    return c;
}

void JournalTable::setBackground(int row, std::optional<TColor> c)
{
    Row& r = m_rows[std::size_t(row)];
    r.hasBackground = c.has_value();
    r.background = c.value_or(0);
}

// Builds a key for each row, sorts row indices by the keys, then copies the Row records into that
// order. Ascending, the cells "10", "", "A-1", "9" become "", "9", "10", "A-1".
void JournalTable::sortBy(int position, bool descending)
{
    if (!isWritten(position))
        return;
    const int slot = m_slotOf[std::size_t(position)];
    // Each row's key, once: its rank (empty, a value, a text), then the
    // value's group and the value, or the text folded to one case. Compared
    // part by part, which is a strict weak order.
    struct Key {
        int rank = 0;
        quint16 group = 0;
        double value = 0;
        QString text;
    };
    std::vector<Key> keys(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        Key& k = keys[i];
        if (!r.block)
            continue;
        const Packed& p = cellsOf(r)[slot];
        const auto type = JournalCell::Type(p.type);
        if (type == JournalCell::Type::Number || type == JournalCell::Type::Integer) {
            k.rank = 1;
            k.value = p.number;
            continue;
        }
        if (p.flags & HasKey) {
            k.rank = 1;
            k.group = p.pictures;
            k.value = p.number;
            continue;
        }
        const QStringView raw = textView(r, p);
        const QString text = type == JournalCell::Type::Html ? PlainCellText(raw.toString()) : raw.toString();
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;
        // A whole number written as text (an own order number) counts as a
        // number.
        bool whole = trimmed.size() <= 15;
        for (QChar ch : trimmed)
            whole = whole && ch >= u'0' && ch <= u'9';
        if (whole) {
            k.rank = 1;
            k.value = trimmed.toDouble();
            continue;
        }
        k.rank = 2;
        k.text = trimmed.toCaseFolded();
    }
    for (Key& k : keys) {
        // NaN compares false with everything, which would break the strict weak order
        // std::stable_sort requires, so such a row sorts as empty.
        if (std::isnan(k.value))
            k = Key{};
    }
    auto less = [&](std::size_t a, std::size_t b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        if (x.rank != y.rank)
            return x.rank < y.rank;
        if (x.rank == 1) {
            if (x.group != y.group)
                return x.group < y.group;
            return x.value < y.value;
        }
        return x.text < y.text;
    };
    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Descending swaps the arguments instead of reversing the result, so equal rows still keep
    // their order; empty cells come last.
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    std::vector<Row> sorted(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = m_rows[order[i]];
    m_rows = std::move(sorted);
}

// Counts whole chunks, including unused ends and blocks left behind by replaced or removed rows.
std::size_t JournalTable::memoryUse() const
{
    return m_rows.capacity() * sizeof(Row) + m_allocated * sizeof(Packed);
}

// The column set turns each kind into its position once, before the loop. A position not kept or a
// row not loaded adds 0, yet the row still counts in OrderCount.
JournalTotals SumJournal(const JournalTable& table, const JournalColumnSet& columns, const QList<int>& rows)
{
    JournalTotals t;
    const int summ = columns.GetColumnIndex(33), client = columns.GetColumnIndex(56),
              worker = columns.GetColumnIndex(37), disp = columns.GetColumnIndex(40),
              bonus = columns.GetColumnIndex(57), insurance = columns.GetColumnIndex(68),
              profit = columns.GetColumnIndex(41);
    auto money = [&](int row, int position) { return Money::fromDouble(table.number(row, position)); };
    for (int row : rows) {
        t.Summ += money(row, summ);
        t.ClientSumm += money(row, client);
        t.WorkerMoney += money(row, worker);
        t.DispMoney += money(row, disp);
        t.BonusSum += money(row, bonus);
        t.Insurance += money(row, insurance);
        t.Profit += money(row, profit);
        ++t.OrderCount;
    }
    return t;
}

// With 3 rows, a selection of row 2 alone gives 0, 1, 2, while a selection of 2 and 0 gives 0, 2.
QList<int> TotalsRows(int rowCount, const QList<int>& selectedRows)
{
    if (selectedRows.size() > 1) {
        QList<int> rows = selectedRows;
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QList<int> all;
    all.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i)
        all << i;
    return all;
}

}  // namespace kv
