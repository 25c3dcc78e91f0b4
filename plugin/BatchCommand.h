// CBatchCommand: the base of the plug-in's commands for the host's batch sequences. Each command is one
// process-wide instance of a subclass; at initialisation its registration function fills a host handler
// record with eleven plain procedures (QV_BATCH_COMMAND_PROCS) and registers it under the command's name.
// The host never sees the object: each procedure forwards to an operation of the instance.
//
// The base owns the handler record and the default parameters, answers the host's property requests,
// keeps a command's parameters complete by merging the defaults into them, shows the subclass's settings
// dialog around a copy of the parameters, and wraps the work on one document in cursor handling, host
// exception frames and error reports. A subclass supplies its default parameters, its description lines,
// its settings dialog and its work on one document.
//
// Cabinets the base keeps in each host command: "Params" (the parameters, always complete), "ParamsDesc"
// (the description, one host text per line under "1", "2", ..., cached until the parameters change) and
// "CommandState" (the cursor shown before the work began, until the command is cancelled or reset).
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

// The procedures a command's handler record holds; each acts on the command's single instance.
struct CBatchCommandProcs {
  AVCommandInitializeProc initialize;
  AVCommandTerminateProc terminate;
  AVCommandRegisterCommandsProc registerCommands;
  AVCommandCreatedProc created;
  AVCommandSetParamsProc setParams;
  AVCommandGetParamsProc getParams;
  AVCommandGetPropsProc getProps;
  AVCommandStatusProc showDialog;
  AVCommandStatusProc work;
  AVCommandStatusProc cancel;
  AVCommandStatusProc reset;
};

class CBatchCommand {
 public:
  CBatchCommand();
  virtual ~CBatchCommand();
  CBatchCommand(const CBatchCommand&) = delete;
  CBatchCommand& operator=(const CBatchCommand&) = delete;

  // Clears what an earlier registration left and allocates a fresh zero-filled record with its size set;
  // the name becomes "ZNDK:NoName" until SetName.
  void CreateHandlerRecord();
  void SetName(const char* name);
  // Registers the record under the name; false without a record.
  bool Register();
  // The registration road of every subclass: record, name, titles, the eleven procedures, Register.
  void RegisterHandler(const char* name, const CBatchCommandProcs& procs);

  // Destroys the default parameters and frees the record; safe to repeat.
  virtual void Clear();
  virtual bool TerminateHandler();
  // Adds the default keys the cabinet lacks; keys it has keep their values.
  virtual void MergeDefaultParams(ASCab cab);
  virtual void GetParams(AVCommand cmd, ASCab out);
  virtual AVCommandStatus SetParams(AVCommand cmd, ASCab in);
  virtual void GetProps(AVCommand cmd, ASCab props);
  virtual void InitCommand(AVCommand cmd);
  virtual void RegisterCommands();
  virtual AVCommandStatus ShowDialog(AVCommand cmd);
  // One document: 2 when ProcessDocument succeeded; 4, with an error report, when it failed, raised or the
  // command has no document.
  virtual AVCommandStatus Work(AVCommand cmd);
  virtual AVCommandStatus EndCommand(AVCommand cmd, AVCommandStatus status);

  virtual bool InitDefaultParams() = 0;
  virtual bool ValidateParams(ASCab cab);
  virtual void DescribeParams(ASCab params, ASCab desc) = 0;
  // Shows the settings dialog on the cabinet (which it may replace); 1 stores the cabinet as the new
  // parameters. A missing cabinet gives 0.
  virtual int ShowSettingsDialog(ASCab& cab) = 0;
  // The work on the command's document with its parameters (may be null) and its progress monitor (may be
  // null). False for a failure, with the reason in m_strFailure when there is one to tell.
  virtual bool ProcessDocument(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) = 0;

  // Callbacks of the handler record; the handler name is ignored.
  ASBool HandlerInitialize();
  void HandlerTerminate();

  bool m_bCanDescribeParams;
  bool m_bCanBatch;
  bool m_bCanShowDialog;
  CString m_strGroupTitle;
  CString m_strGenericTitle;
  CString m_strTitle;
  ASAtom m_name;
  AVCommandHandlerRec* m_pHandlerRec;
  ASCab m_pDefaultParams;

 protected:
  // The titles of one of the plug-in's commands: title and generic title, group "Quorvanta Plug-in".
  void SetTitles(const char* title);
  // The default parameters made or emptied, for InitDefaultParams to fill.
  ASCab EmptyDefaultParams();

  // Why the last ProcessDocument failed (reported to the host); empty: the command's generic reason.
  CStringW m_strFailure;
};

// The eleven procedures of a command, named <Prefix>InitializeProc ... <Prefix>ResetProc, acting on
// `instance`, and the table of them, <Prefix>Procs.
#define QV_BATCH_COMMAND_PROCS(Prefix, instance)                                                                 \
  ASBool Prefix##InitializeProc(ASAtom) { return (instance).HandlerInitialize(); }                            \
  void Prefix##TerminateProc(ASAtom) { (instance).HandlerTerminate(); }                                       \
  void Prefix##RegisterCommandsProc(ASAtom) { (instance).RegisterCommands(); }                                \
  void Prefix##CreatedProc(AVCommand cmd) { (instance).InitCommand(cmd); }                                    \
  AVCommandStatus Prefix##SetParamsProc(AVCommand cmd, ASCab params) { return (instance).SetParams(cmd, params); } \
  void Prefix##GetParamsProc(AVCommand cmd, ASCab params) { (instance).GetParams(cmd, params); }              \
  void Prefix##GetPropsProc(AVCommand cmd, ASCab props) { (instance).GetProps(cmd, props); }                  \
  AVCommandStatus Prefix##ShowDialogProc(AVCommand cmd) { return (instance).ShowDialog(cmd); }                \
  AVCommandStatus Prefix##WorkProc(AVCommand cmd) { return (instance).Work(cmd); }                            \
  AVCommandStatus Prefix##CancelProc(AVCommand cmd) { return (instance).EndCommand(cmd, kAVCommandCancelled); } \
  AVCommandStatus Prefix##ResetProc(AVCommand cmd) { return (instance).EndCommand(cmd, kAVCommandReady); }    \
  const CBatchCommandProcs Prefix##Procs = {                                                                  \
      &Prefix##InitializeProc, &Prefix##TerminateProc, &Prefix##RegisterCommandsProc, &Prefix##CreatedProc,   \
      &Prefix##SetParamsProc,  &Prefix##GetParamsProc, &Prefix##GetPropsProc,         &Prefix##ShowDialogProc, \
      &Prefix##WorkProc,       &Prefix##CancelProc,    &Prefix##ResetProc}
