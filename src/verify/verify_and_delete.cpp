#include "verify/verify_and_delete.h"

#include "common/program_state.h"
#include "common/wait_for_key.h"
#include "platform/window.h"
#include "verify/deletion_pass.h"
#include "verify/individual_verification.h"
#include "verify/list_lines.h"
#include "verify/list_verification.h"

namespace kolv {

void VerifyAndDelete(FileList list) {
  const OptionFlags& options = Program().Options;
  if (list.FirstDir == nullptr) {
    // Found nothing, yet not everything was searched: said on the row after
    // the search rows.
    WriteNotSearchedLines();
    WriteNewLine();
    WriteText("No files found ... Press any key");
    WaitForKey();
  } else if (options.IndividualVerify) {
    VerifyIndividually(list);
  } else if (!options.NoVerify) {
    if (VerifyList(list)) DeleteFiles(list);
  } else {
    DeleteFiles(list);
  }
}

}  // namespace kolv
