// The blanks of the client payment documents, made from source into
// Бланки/ (kalvaro-blanks), each with the cells the engine fills.
#pragma once

#include "platform/office/BlankSet.h"

namespace kv {

// The table of lines the invoice and the act share: the basis line above
// it, the template line, its columns, and the totals under it (the total,
// the VAT with its label, the grand total, then after `countGap` rows the
// count of lines and the amount in words).
struct LineTableCells {
    office::Cell basis;
    int basisRow;
    int lineRow;
    int colNumber, colText, colQuantity, colUnit, colPrice, colSum, colVatLabel;
    int countGap;
};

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
inline constexpr LineTableCells Lines{Basis, BasisRow, LineRow, ColNumber, ColText, ColQuantity, ColUnit, ColPrice, ColSum, ColVatLabel, 1};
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
inline constexpr LineTableCells Lines{Basis, BasisRow, LineRow, ColNumber, ColText, ColQuantity, ColUnit, ColPrice, ColSum, ColVatLabel, 2};
inline constexpr office::Cell ExecutorName{25, 2};  // B25
inline constexpr office::Cell CustomerName{25, 21}; // U25
inline constexpr office::Cell ExecutorSign{27, 2};  // B27
inline constexpr office::Cell CustomerSign{27, 21}; // U27
}  // namespace act

// The VAT invoice "Сч-ф" in the form of 1 July 2021 (and "Счет-фактура"
// before it, on the same cells): its cells, as rows and
// columns of the blank before any line row is inserted.
namespace vatinvoice {
inline constexpr office::Cell Number{2, 5};         // E2
inline constexpr office::Cell Date{2, 19};          // S2
inline constexpr office::Cell Seller{5, 5};         // E5
inline constexpr office::Cell SellerAddress{6, 5};  // E6
inline constexpr office::Cell SellerInn{7, 5};      // E7
inline constexpr office::Cell Consignor{8, 5};      // E8
inline constexpr office::Cell Consignee{9, 5};      // E9
inline constexpr office::Cell PaymentDoc{10, 5};    // E10
inline constexpr office::Cell Shipping{11, 5};      // E11
inline constexpr office::Cell Buyer{5, 35};         // AI5
inline constexpr office::Cell BuyerAddress{6, 35};  // AI6
inline constexpr office::Cell BuyerInn{7, 35};      // AI7
inline constexpr office::Cell ContractId2021{9, 35};  // AI9: the government contract identifier
inline constexpr int LineRow = 16;                  // the template line
inline constexpr int ColNumber = 2, ColText = 3, ColKind = 8, ColUnitCode = 13, ColUnit = 14, ColQuantity = 17,
                     ColPrice = 20, ColNet = 23, ColExcise = 28, ColRate = 30, ColVat = 33, ColGross = 36,
                     ColCountry = 40, ColCountryName = 42, ColDeclaration = 43;
inline constexpr int TotalRow = 17;
inline constexpr office::Cell HeadName{19, 11};       // K19
inline constexpr office::Cell AccountantName{19, 32}; // AF19
inline constexpr office::Cell TraderName{22, 11};     // K22
inline constexpr office::Cell TraderBasis{22, 21};    // U22
// The form before 1 July 2021: no line numbers and no shipping document;
// its row 11 is the contract identifier, hidden before 1 July 2017.
inline constexpr int ContractIdRow2017 = 11;
}  // namespace vatinvoice

// The universal transfer document "УПД": the VAT invoice's blank with the
// status box above it and the transfer part below; its own cells.
namespace upd {
inline constexpr office::Cell Status{1, 2};            // B1
inline constexpr int SheetCountRow = 18;               // the row under the totals, before any line row
inline constexpr office::Cell Basis{25, 11};           // K25
inline constexpr office::Cell Transport{26, 11};       // K26
inline constexpr office::Cell TransferPost{29, 2};     // B29
inline constexpr office::Cell TransferName{29, 17};    // Q29
inline constexpr office::Cell ReceiverName{29, 38};    // AL29
inline constexpr office::Cell ShipDate{31, 11};        // K31
inline constexpr office::Cell ResponsiblePost{34, 2};  // B34
inline constexpr office::Cell ResponsibleName{34, 17}; // Q34
inline constexpr office::Cell ReceiverResponsible{34, 38};  // AL34
inline constexpr office::Cell SellerLine{36, 2};       // B36
inline constexpr office::Cell BuyerLine{36, 28};       // AB36
}  // namespace upd

// The blanks of the form of 1 July 2021 ("Сч-ф", "УПД-2021") or of the
// form before it ("Счет-фактура", "УПД").
office::BlankSource VatInvoiceBlankSource(bool form2021 = true);
office::BlankSource UpdBlankSource(bool form2021 = true);

QList<office::BlankSource> DocumentBlanks();

}  // namespace kv
