// The class library throws exceptions as heap pointers that the catcher deletes.
#pragma once

#include <gtest/gtest.h>

#include "platform/mfc/CException.h"

#define EXPECT_MFC_THROW(statement, Type)                            \
  do {                                                               \
    bool caught_ = false;                                            \
    try {                                                            \
      statement;                                                     \
    } catch (CException * e_) {                                      \
      caught_ = dynamic_cast<Type*>(e_) != nullptr;                  \
      e_->Delete();                                                  \
    }                                                                \
    EXPECT_TRUE(caught_) << #statement " did not throw " #Type;      \
  } while (0)
