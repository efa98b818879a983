// The standard layouts of FARN's text resource and the set-up of a standard
// form (the menu jobs "Set up standard Orvantis receipt" and "... invoice").
//
// Sections: HEAD (the 28 heading fields: name; print length; line; column,
// the 14th line's fifth item the second page's count), DET (the detail and
// payment fields and the form's settings), P40 (the positions and settings
// of a 40-column receipt printer; its head's parameters are its first data
// line). Names and print lengths always come from HEAD and DET. A section
// whose counts do not fit the layout records' 14 + 14, 7 and 5 fields is a
// broken resource: dos::Error(kIllegalFunctionCall), reported by the
// program's handler like any unexpected failure.
#pragma once

#include <string>
#include <vector>

#include "forms/form_layout.h"
#include "shared/entry/field_io.h"
#include "utilities/text_resource.h"

namespace orv::forms {

// FARN's messages that these jobs show (MESS section numbers).
inline constexpr int kReceiptWordMessage = 24;    // "Receipt "
inline constexpr int kInvoiceWordMessage = 25;    // "Invoice "
inline constexpr int kStandardWordMessage = 26;   // "Standard Orvantis "
inline constexpr int kFortyColumnMessage = 27;    // "Are you using a 40 column printer"
inline constexpr int kInitializeMessage = 28;     // "Initialize "
inline constexpr int kToStandardsMessage = 29;    // " to Orvantis standards"
inline constexpr int kSaveChangesMessage = 58;    // "Do you wish to save changes"

// The resource sections these routines read.
inline const std::vector<std::string> kLayoutSections = {"HEAD", "DET", "P40"};

// The standard layout of the form from HEAD and DET: COPIES 1, AUTO_PRINT and
// PRINT_FRENCH "N", AUTO_PRINT_AMOUNT 0, the other form's FORM_CPI 0.
// messages are FARN's (element k = message k).
FormLayout load_standard_layout(const TextResource& resource, const std::vector<std::string>& messages,
                                Form form);

// The P40 values in place of the standard ones (positions, detail settings,
// length, pitch, messages, header lines, signature, lines between receipts);
// COPIES 1, AUTO_PRINT and PRINT_FRENCH "N".
void apply_forty_column_layout(const TextResource& resource, FormLayout& layout);

// The set-up screen of a standard form: the frame, the title, the 40-column
// question and the initialise question. True when the user answered Y to
// the second; layout then holds the values to save (the P40 ones after Y to
// the first). N to the second leaves layout as it came.
bool set_up_standard_form(FieldIo& io, const TextResource& resource,
                          const std::vector<std::string>& messages, FormLayout& layout);

// "Do you wish to save changes" centred on a blanked row 25; true for Y.
bool ask_save_changes(FieldIo& io, const std::vector<std::string>& messages);

// The whole job of a standard form: the standard layout, the set-up screen,
// the save question and, on Y, the save of the nine records. The standard
// layout sets no invoice amount of its own: the invoice is saved with
// amount, the one the run holds in memory.
void standard_form_job(FieldIo& io, dos::Statements& statements, dos::FileTable& files,
                       const TextResource& resource, const std::vector<std::string>& messages, Form form,
                       double amount = 0);

}  // namespace orv::forms
