#include "host/api/HandleChecks.h"

#include "host/api/commands/CommandHandles.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/pdf/CosTable.h"
#include "host/api/pdf/DocHandles.h"
#include "host/api/words/WordFinder.h"

namespace host {
namespace api {

PDDoc Checked(PDDoc doc) { return CheckDoc(doc); }
PDPage Checked(PDPage page) { return CheckPage(page); }
CosDoc Checked(CosDoc doc) { return CheckCosDoc(doc); }
PDEObject Checked(PDEObject object) { return content::Check(object); }
PDWordFinder Checked(PDWordFinder finder) { return words::CheckFinder(finder); }
PDWord Checked(PDWord word) { return words::CheckWord(word); }
AVCommand Checked(AVCommand cmd) { return CheckCommand(cmd); }

}  // namespace api
}  // namespace host
