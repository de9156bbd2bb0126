// The rows of the orders journal, one order a row, with the cells of every
// position that is written (shown, or always filled): what the grid draws
// and what the commands on the selected orders read. A row may hold its
// order's ID alone until its cells are read (a long list is read as it is
// shown). Kept compact — the texts of a row share one buffer — so that a
// journal of a hundred thousand orders stays small.
#pragma once

#include "journal/JournalCells.h"

#include <QList>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

class JournalTable {
public:
    JournalTable() = default;
    JournalTable(JournalTable&&) noexcept = default;
    JournalTable& operator=(JournalTable&&) noexcept = default;

    // The positions whose cells are kept; clears the rows.
    void setLayout(const std::array<bool, kJournalKindCount + 1>& written);
    bool isWritten(int position) const;
    void clear();
    void reserve(int rows) { m_rows.reserve(std::size_t(rows)); }

    int rowCount() const { return int(m_rows.size()); }
    qint64 id(int row) const { return m_rows[std::size_t(row)].id; }
    // The first row of the order, from the top; -1 when none.
    int findOrder(qint64 id) const;
    // Whether the row's cells are read; rows not read show nothing.
    bool isLoaded(int row) const { return m_rows[std::size_t(row)].block != nullptr; }
    int unloadedCount() const { return m_unloaded; }
    // The rows become these orders in this order: a row already read keeps
    // its cells (the first of an order), the others are not read yet.
    void setOrder(const std::vector<qint64>& ids);

    // A row built cell by cell: cells of positions that are not kept are
    // dropped.
    class RowBuilder {
    public:
        void set(int position, JournalCell cell);
        // Starts another row with the same cells' room (a load builds every
        // row in one builder).
        void reset(qint64 id);
        // The same for a row whose every kept cell is set next: the cells
        // of the last row are left to be replaced.
        void restart(qint64 id);
        RowColors colors;

    private:
        friend class JournalTable;
        qint64 m_id = 0;
        std::vector<JournalCell> m_cells;  // by slot
        const JournalTable* m_table = nullptr;
    };
    RowBuilder newRow(qint64 id) const;
    void append(const RowBuilder& row);
    // Replaces row n, or inserts the row before n (n = rowCount() appends).
    void replace(int row, const RowBuilder& b);
    void insert(int row, const RowBuilder& b);
    // A row of the order that is not read yet, before n.
    void insertUnloaded(int row, qint64 id);
    void remove(int row);
    // Reverses the order of the rows.
    void reverse();

    JournalCell cell(int row, int position) const;
    // The stored number of a number cell (0 for others and for positions not
    // kept).
    double number(int row, int position) const;
    QString text(int row, int position) const;
    QString note(int row, int position) const;
    RowColors colors(int row) const;
    void setBackground(int row, std::optional<TColor> c);

    // Sorts the rows by the cells of a position, by what they hold: empty
    // cells first, then numbers, whole-number texts and cells with a stored
    // value (dates, amounts by currency) by value, then other texts without
    // regard to case; equal cells keep their order. Every row must be read.
    void sortBy(int position, bool descending);

    // Bytes held by the rows (for the performance notes).
    std::size_t memoryUse() const;

private:
    // Trivial, so that a chunk of the store is not written before use.
    struct Packed {
        double number;       // the number, or the sort key of a text
        quint32 textStart;
        quint16 textLength;
        quint16 noteLength;
        TColor color;        // the font colour, or the shape's
        quint16 pictures;    // four pictures, four bits each, 0xF none; the key's group
        quint8 type;
        quint8 flags;
    };
    enum Flag : quint8 { HasColor = 1, HasShape = 2, Centred = 4, NoteIsText = 8, HasKey = 16 };
    // A row's cells and then the characters of their texts, in one block
    // of the table's store.
    struct Row {
        qint64 id = 0;
        Packed* block = nullptr;
        TColor font = 0, background = 0;
        quint32 chars = 0;
        bool hasFont = false, hasBackground = false;
    };
    const Packed* cellsOf(const Row& r) const { return r.block; }
    const char16_t* charsOf(const Row& r) const { return reinterpret_cast<const char16_t*>(r.block + m_slots); }
    // The rows' blocks are cut from large chunks, one allocation for many
    // rows: a row's block is never freed alone (a replaced row leaves its old
    // block until the table is cleared).
    Packed* allocate(std::size_t cells);

    Row pack(const RowBuilder& b);
    const Packed* packed(int row, int position) const;
    QStringView textView(const Row& r, const Packed& p) const;
    QStringView noteView(const Row& r, const Packed& p) const;

    std::array<int, kJournalKindCount + 1> m_slotOf{};  // -1: not kept
    int m_slots = 0;
    std::vector<Row> m_rows;
    // A chunk of the store: from the allocator, or mapped on its own (a
    // large one).
    class Chunk {
    public:
        Chunk(Packed* cells, std::size_t bytes, bool mapped) : m_cells(cells), m_bytes(bytes), m_mapped(mapped) {}
        Chunk(Chunk&& o) noexcept : m_cells(std::exchange(o.m_cells, nullptr)), m_bytes(o.m_bytes), m_mapped(o.m_mapped) {}
        Chunk& operator=(Chunk&& o) noexcept
        {
            std::swap(m_cells, o.m_cells);
            std::swap(m_bytes, o.m_bytes);
            std::swap(m_mapped, o.m_mapped);
            return *this;
        }
        ~Chunk();
        Packed* cells() const { return m_cells; }

    private:
        Packed* m_cells;
        std::size_t m_bytes;
        bool m_mapped;
    };
    std::vector<Chunk> m_chunks;
    std::size_t m_chunkSize = 0, m_chunkUsed = 0, m_allocated = 0;  // in cells
    int m_unloaded = 0;
};

// The journal's totals over some of its rows (Итого по журналу).
struct JournalTotals {
    Money Summ, ClientSumm, WorkerMoney, DispMoney, BonusSum, Insurance, Profit;
    int OrderCount = 0;
};
// Sums the stored values of the seven sum kinds over the rows (their
// positions found through the column set).
JournalTotals SumJournal(const JournalTable& table, const JournalColumnSet& columns, const QList<int>& rows);
// The rows the totals take: the selected ones when more than one is
// selected, else every row.
QList<int> TotalsRows(int rowCount, const QList<int>& selectedRows);

}  // namespace kv
