// Pages written as HTML and turned into PDF by the host's converter: the processing summary.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CTextFileWrite;

// Writes the summary (heading, date, user, computer, host version, build date, links to the inputs and the
// output folder as file:// URLs of their Linux paths; every text escaped) as UTF-8 HTML at the path,
// converts it into a PDF beside it (the name made unique) and, with openWhenDone, opens that. True when the
// PDF was saved.
bool WriteProcessingSummaryPageW(const CStringW& htmlPath, const CStringW& heading, const CStringWArray& inputs,
                                 const CStringW& outputFolder, bool openWhenDone);
bool WriteProcessingSummaryPage(const CString& htmlPath, const CString& heading, const CStringArray& inputs,
                                const CString& outputFolder, bool openWhenDone);

// One line of a contents list: the bookmark's title linked to the placeholder "aaaa" + its object number,
// with its page number moved by the offset when it has a page; always true.
bool WriteTocItem(CTextFileWrite& file, PDBookmark bookmark, int pageOffset);
