// "Start External Application" for the host's batch sequences
// (ZNDK_QuorvantaProcessWithExternalAppCommand): starts the application of the parameter "File" on the file
// of each document, without waiting for it and without changing the document. The document's path
// reaches the application as one argument, in the form the started program understands (a Linux path on
// this system), so that blanks and shell characters in it stay part of the name.
#pragma once

#include "plugin/BatchCommand.h"

class CBatchCommandProcessExternal : public CBatchCommand {
 public:
  CBatchCommandProcessExternal();
  ~CBatchCommandProcessExternal() override;

  bool InitDefaultParams() override;
  bool ValidateParams(ASCab cab) override;
  void DescribeParams(ASCab params, ASCab desc) override;
  int ShowSettingsDialog(ASCab& cab) override;
  // Without an application configured, nothing to do; an application that does not start (missing, a
  // batch file without an interpreter, no file for the document) fails the document.
  bool ProcessDocument(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;
};

extern CBatchCommandProcessExternal gProcessExternalCommand;

void RegisterProcessExternalCommand();
void ReleaseProcessExternalCommand();

// One command-line argument as the Windows rules read it back (quotes only where needed).
CString QuoteCommandLineArgument(const CString& argument);
// A file handed to a started program: programs of this system get the path in its own form, quoted.
CString QuotedPathArgument(const CString& windowsPath);
