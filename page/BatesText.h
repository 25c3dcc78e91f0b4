// Bates numbers: a form XObject in the page content marked "PieceInfo" / "ADBE_CompoundType" / "Private"
// = "BatesN", or an annotation of subtype "BatesN" with a normal appearance. Their text is the text of
// the last text element drawn inside, in the host's narrow encoding (CAcrobatPage::GetBatesText).
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

bool IsBatesForm(PDEElement element);
// GetFormText of a Bates form; anything else leaves the text unchanged.
void CollectBatesFormText(PDEElement element, CString& text);
// The text of the form's last text element, read with the form's own matrix; unchanged without one.
void GetFormText(PDEForm form, CString& text);
