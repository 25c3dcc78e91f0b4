// "Password Protect Documents" for the host's batch sequences (ZNDK_QuorvantaPasswordProtectCommand): the
// passwords, permissions and encryption of a CSecuritySettings record, kept in the command's parameters
// (the record's cabinet form, passwords protected for the current user), applied to each document in
// memory. The sequence saves the document afterwards.
#pragma once

#include "plugin/BatchCommand.h"

class CBatchCommandPasswordProtect : public CBatchCommand {
 public:
  CBatchCommandPasswordProtect();
  ~CBatchCommandPasswordProtect() override;

  bool InitDefaultParams() override;
  bool ValidateParams(ASCab cab) override;
  void DescribeParams(ASCab params, ASCab desc) override;
  int ShowSettingsDialog(ASCab& cab) override;
  // False, with the reason, when the security could not be applied: the document must not be saved as if
  // it were protected.
  bool ProcessDocument(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) override;
};

extern CBatchCommandPasswordProtect gPasswordProtectCommand;

void RegisterPasswordProtectCommand();
void ReleasePasswordProtectCommand();
