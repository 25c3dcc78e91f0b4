// The host's own batch commands, registered with the framework on its first use after every shutdown:
//
//   "WorkflowPlaybackSaveFiles"  saves a copy of the command's document into a folder: "DocSaveDestType"
//                                "WorkflowPlaybackSaveInAFolder" and the device-independent folder path
//                                "PreselectedFolderPath" (host text); the file is "BaseFileName" of the
//                                inputs with ".pdf".
//   "WaterBackCmd"               stamps "SRCTEXT" of its parameters on the inputs' "PDDoc" (WaterBackCommand.cpp).
//   "WatermarkCmd"               the same stamping, its keys in the "WaterBackCmd" sub-cabinet; "WATERMARK"
//                                false puts it behind the content. With "FROM_FILE" page "SRCPAGE" of
//                                the file "WaterBackCmd_SRC_PARENT" + "WaterBackCmd_SRC_FILE" (keys of
//                                the parameters themselves) is drawn as a form, placed by the same keys;
//                                a source that cannot be read ends the command in error, naming it.
//   "BatesCmd"                   draws prefix, padded number and suffix of the Bates field cabinet found
//                                under "HeadFoot" on the pages "HeadFootCmd" names (BatesCommand.cpp).
//   "ReduceFileSize"             makes the document's next save write object streams.
//   "JavaScript"                 records the "ScriptCode" of its parameters. Scripts do not run on this
//                                host: the command ends in error with the report below. Tests may set
//                                another answer, which the forms table's script call follows too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/hostapi/HostTypes.h"

namespace host {
namespace api {

void RegisterBuiltInCommands();
// "WaterBackCmd" (WaterBackCommand.cpp), registered with the others.
void RegisterWaterBackCommand();
// "BatesCmd" (BatesCommand.cpp), registered with the others.
void RegisterBatesCommand();

// Properties of a host command without a settings dialog: the keys the cabinet asks for, every key when it
// is empty ("Title", "GenericTitle", "GroupTitle", "CanBatch", "CanDescribeParams", "CanShowDialog").
void PutHostCommandProps(ASCab props, const std::string& title);
// An error report made by a host command, and the status that goes with it.
AVCommandStatus FailCommand(AVCommand cmd, ASErrorCode code, const std::string& message);
// A text parameter of the command as UTF-8; empty when missing.
std::string CommandTextParam(AVCommand cmd, const char* key);

// What the "JavaScript" command answers for every script.
struct JavaScriptAnswer {
  AVCommandStatus status = kAVCommandInError;
  std::string report = "JavaScript is not available on this host.";  // a report when not empty
  ASErrorCode raise = 0;  // raised instead of an answer when not 0
  // The script's result text the forms table's call hands back when the status is done (none when empty).
  std::string result;
  // Runs before the answer, in place of what a script would have done to the document (may be null).
  std::function<void(PDDoc doc, const std::string& script)> effect;
};
JavaScriptAnswer& JavaScriptCommandAnswer();

struct RecordedScript {
  std::string script;    // UTF-8
  std::string document;  // the path of the command's document, Windows form; empty without one
};
const std::vector<RecordedScript>& RecordedScripts();
// Records a script that was handed to the host to run (the "JavaScript" command, the Forms table).
void RecordScript(PDDoc doc, const std::string& script);
// The forms table's script call: records the script (UTF-8, or UTF-16BE after the bytes FE FF), then
// answers as the "JavaScript" command would: raises its error unless the status is done, and hands back
// the answer's result text in host memory.
void RunFormsScript(PDDoc doc, const char* script, char** returnValue);
// Called for every script as it is recorded (the host program prints it).
void SetScriptObserver(std::function<void(const RecordedScript&)> observer);
// Before a command edits pages below the content layer: the page contents the host keeps parsed are
// forgotten, so that none is written back over the edit.
void ForgetParsedPageContents(PDDoc doc);

// "ReduceFileSize" asks that the document's next save write object streams; a save that succeeded takes
// the request (and a closed document drops it).
void RequestCompactSave(PDDoc doc);
bool HasCompactSaveRequest(PDDoc doc);
void DropCompactSaveRequest(PDDoc doc);

// The default answer, no recorded scripts.
void ResetJavaScriptCommand();

}  // namespace api
}  // namespace host
