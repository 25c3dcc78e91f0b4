// One problem met by a command that works file by file: kept in arrays and shown together at the end.
#pragma once

#include "platform/mfc/Mfc.h"

class CProblemDescription {
 public:
  CProblemDescription() = default;
  CProblemDescription(const CString& message, const CString& fileName, int fileNumber, bool isError)
      : m_message(message), m_fileName(fileName), m_fileNumber(fileNumber), m_isError(isError) {}

  CString m_message;
  CString m_fileName;    // the input file as the command has it
  int m_fileNumber = 0;  // 1-based position in the command's input list
  bool m_isError = false;  // false: a warning
};

typedef CArray<CProblemDescription, const CProblemDescription&> CProblemDescriptionArray;
