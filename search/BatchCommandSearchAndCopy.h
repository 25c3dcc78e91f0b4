// "Search and Copy Files" for the host's batch sequences (ZNDK_QuorvantaSearchAndCopyCommand): one
// search-and-copy job per document with the rules and report options of the parameters. Not registered at
// initialisation: RegisterSearchAndCopyCommand is the caller's.
//
// A document whose search was ended by a host exception, or whose report could not be written, fails the
// step (the reason in the report where it can still be written, and to the host).
#pragma once

#include <functional>

#include "plugin/BatchCommand.h"

class CSearchAndCopyJob;

class CBatchCommandSearchAndCopy : public CBatchCommand {
 public:
  CBatchCommandSearchAndCopy();
  ~CBatchCommandSearchAndCopy() override;

  bool InitDefaultParams() override;
  bool ValidateParams(ASCab cab) override;
  void DescribeParams(ASCab params, ASCab desc) override;
  // The settings dialog on the cabinet; a confirmed dialog writes its settings back. 1 unless there is no
  // cabinet.
  int ShowSettingsDialog(ASCab& cab) override;
  bool ProcessDocument(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;

  // Called with each job before it runs (the report's clock and build date in tests); may be empty.
  std::function<void(CSearchAndCopyJob&)> PrepareJob;
};

extern CBatchCommandSearchAndCopy gSearchAndCopyCommand;

bool RegisterSearchAndCopyCommand();
void ReleaseSearchAndCopyCommand();
