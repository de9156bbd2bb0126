// The blanks of the client payment documents, made from source into
// Бланки/ (kalvaro-blanks), each with the cells the engine fills.
#pragma once

#include "platform/office/BlankSet.h"

namespace kv {

// The invoice "Счет": its cells, as rows and columns of the blank before
// any line row is inserted.
namespace invoice {
inline constexpr office::Cell BankName{2, 2};       // B2
inline constexpr office::Cell BIK{2, 26};           // Z2
inline constexpr office::Cell CorAccount{3, 26};    // Z3
inline constexpr office::Cell BankAccount{5, 26};   // Z5
inline constexpr office::Cell INN{5, 5};            // E5
inline constexpr office::Cell KPP{5, 14};           // N5
inline constexpr office::Cell Recipient{6, 2};      // B6
inline constexpr office::Cell Title{10, 2};         // B10
inline constexpr office::Cell Seller{14, 7};        // G14
inline constexpr office::Cell Buyer{16, 7};         // G16
inline constexpr office::Cell Basis{17, 7};         // G17
inline constexpr int BasisRow = 17;
inline constexpr int LineRow = 19;                  // the template line
inline constexpr int ColNumber = 2, ColText = 4, ColQuantity = 22, ColUnit = 25, ColPrice = 28, ColSum = 33;
inline constexpr int ColVatLabel = 32;              // AF: the labels of the totals
inline constexpr int TotalRow = 21;                 // then the VAT, the amount to pay, two text rows
inline constexpr office::Cell HeadTitle{28, 2};     // B28
inline constexpr office::Cell HeadName{28, 21};     // U28
inline constexpr int AccountantRow1 = 29, AccountantRow2 = 30;
inline constexpr office::Cell AccountantName{30, 21};  // U30
}  // namespace invoice

// The act "Акт": its cells, as rows and columns of the blank before any
// line row is inserted.
namespace act {
inline constexpr office::Cell Title{3, 2};          // B3
inline constexpr office::Cell Executor{5, 6};       // F5
inline constexpr office::Cell Customer{7, 6};       // F7
inline constexpr office::Cell Basis{8, 6};          // F8
inline constexpr int BasisRow = 8;
inline constexpr int LineRow = 11;                  // the template line
inline constexpr int ColNumber = 2, ColText = 4, ColQuantity = 21, ColUnit = 24, ColPrice = 26, ColSum = 30;
inline constexpr int ColVatLabel = 29;              // AC: the labels of the totals
inline constexpr int TotalRow = 13;                 // then the VAT, the grand total; texts in rows 17 and 18
inline constexpr office::Cell ExecutorName{25, 2};  // B25
inline constexpr office::Cell CustomerName{25, 21}; // U25
inline constexpr office::Cell ExecutorSign{27, 2};  // B27
inline constexpr office::Cell CustomerSign{27, 21}; // U27
}  // namespace act

QList<office::BlankSource> DocumentBlanks();

}  // namespace kv
