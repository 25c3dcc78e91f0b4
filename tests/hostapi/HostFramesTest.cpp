// Host exception frames as the system writes them, with the host raising through the imported tables.
#include <string>
#include <vector>

#include "HostSession.h"
#include "host/api/HostImpl.h"
#include "host/api/core/HostErrors.h"
#include "platform/hostapi/HostFrame.h"

namespace {

class Frames : public HostSession {};

struct Tracer {
  explicit Tracer(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  ~Tracer() { m_log.push_back("~" + m_name); }
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST_F(Frames, RaisedErrorRunsDestructorsAndCarriesItsRegisteredText) {
  const ASErrorCode code = ASRegisterErrorString(ErrSuppressable, "Processing has been canceled by user.");
  EXPECT_GE(static_cast<ASUns32>(code), 0x10000000u);
  std::vector<std::string> log;
  ASErrorCode caught = 0;
  bool handled = false;
  DURING
    Tracer outer(log, "outer");
    {
      Tracer inner(log, "inner");
      ASRaise(code);
    }
    log.push_back("not reached");
  HANDLER
    handled = true;
    caught = ERRORCODE;
    log.push_back("handler");
    EXPECT_EQ(host::ExceptionFrameDepth(), 0u);  // popped before the handler runs
    EXPECT_EQ(ASGetErrorCode(), code);           // the host knows the current error
  END_HANDLER
  EXPECT_TRUE(handled);
  EXPECT_EQ(caught, code);
  EXPECT_EQ(log, (std::vector<std::string>{"~inner", "~outer", "handler"}));
  char text[256];
  EXPECT_STREQ(ASGetErrorString(caught, text, sizeof text), "Processing has been canceled by user.");
  EXPECT_EQ(ASGetExceptionErrorCode(), code);
}

TEST_F(Frames, HostFunctionsRaiseIntoTheFrame) {
  ASErrorCode caught = 0;
  DURING
    ASCabPutInt(nullptr, "key", 1);  // a bad parameter
  HANDLER
    caught = ERRORCODE;
  END_HANDLER
  EXPECT_EQ(caught, genErrBadParm);
  char text[256];
  EXPECT_STRNE(ASGetErrorString(caught, text, sizeof text), "");
}

TEST_F(Frames, NormalPathSkipsTheHandlerAndPopsTheFrame) {
  bool handled = false;
  size_t depthInside = 0;
  DURING
    depthInside = host::ExceptionFrameDepth();
  HANDLER
    handled = true;
  END_HANDLER
  EXPECT_FALSE(handled);
  EXPECT_EQ(depthInside, 1u);
  EXPECT_EQ(host::ExceptionFrameDepth(), 0u);
}

TEST_F(Frames, ReraiseReachesTheEnclosingFrame) {
  const ASErrorCode code = ASRegisterErrorString(ErrSevere, "Inner failure.");
  std::vector<ASErrorCode> seen;
  DURING
    DURING
      ASRaise(code);
    HANDLER
      seen.push_back(ERRORCODE);
      RERAISE();
    END_HANDLER
  HANDLER
    seen.push_back(ERRORCODE);
  END_HANDLER
  EXPECT_EQ(seen, (std::vector<ASErrorCode>{code, code}));
  EXPECT_EQ(host::ExceptionFrameDepth(), 0u);
}

int ReturnsFromInsideTheFrame(int value) {
  DURING
    E_RETURN(value * 2);
  HANDLER
    return -1;
  END_HANDLER
  return 0;
}

TEST_F(Frames, ReturningFromTheGuardedSequencePopsTheFrame) {
  EXPECT_EQ(ReturnsFromInsideTheFrame(21), 42);
  EXPECT_EQ(host::ExceptionFrameDepth(), 0u);
}

TEST_F(Frames, OtherExceptionsPassThroughAndPopTheFrame) {
  EXPECT_THROW(
      {
        DURING
          throw std::runtime_error("not a host exception");
        HANDLER
        END_HANDLER
      },
      std::runtime_error);
  EXPECT_EQ(host::ExceptionFrameDepth(), 0u);
}

TEST_F(Frames, RestoreProcRaisesTheFrameError) {
  ASExceptionFrame frame{};
  frame.errorCode = genErrBadParm;
  try {
    HostExceptionRestoreProc(&frame);
    FAIL() << "returned";
  } catch (const HostException& e) {
    EXPECT_EQ(e.code, genErrBadParm);
  }
}

// Registered errors: one code per text and severity, always at or above 0x10000000; the text is cut
// at the buffer on a character boundary.
TEST_F(Frames, RegisteredErrorStrings) {
  ASErrorCode a = ASRegisterErrorString(0, "Zero severity still counts.");
  EXPECT_GE(static_cast<ASUns32>(a), 0x10000000u);
  EXPECT_EQ(ASRegisterErrorString(0, "Zero severity still counts."), a);
  EXPECT_NE(ASRegisterErrorString(ErrSevere, "Zero severity still counts."), a);

  ASErrorCode umlaut = ASRegisterErrorString(ErrSevere, "Ärger");  // "Ä" is two bytes
  char small[2] = {'x', 'x'};
  EXPECT_STREQ(ASGetErrorString(umlaut, small, sizeof small), "");
  char three[3];
  EXPECT_STREQ(ASGetErrorString(umlaut, three, sizeof three), "Ä");
  char unknown[64];
  EXPECT_NE(std::string(ASGetErrorString(0x7ABC1234, unknown, sizeof unknown)).find("0x7ABC1234"), std::string::npos);
}

// The imported table; the host's own for one the plug-in could not import (the host offers no Catalog
// unless told to).
HFT TableOf(HFT imported, const char* name) { return imported ? imported : host::TableRegistry::Instance().Table(name); }

// Every declared function sits in its table at its selector, and nothing else is there.
TEST_F(Frames, EveryDeclaredFunctionIsAtItsSelector) {
  size_t checked = 0;
#define QV_TABLE_TEXT_(T) #T
#define QV_TABLE_TEXT(T) QV_TABLE_TEXT_(T)
#define HOST_TABLE_BEGIN(T)
#define HOST_TABLE_END(T)
#define HOST_FN(sel, ret, name, params, args)                                                            \
  ++checked;                                                                                             \
  EXPECT_EQ(TableOf(QV_HOST_HFT(HOST_TABLE_NAME), QV_TABLE_TEXT(HOST_TABLE_NAME))[sel],                  \
            reinterpret_cast<void*>(&hostimpl::name))                                                     \
      << #name;
#include "hostapi/HostFunctions.inc"
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END
#undef QV_TABLE_TEXT
#undef QV_TABLE_TEXT_
  EXPECT_GT(checked, 100u);
  EXPECT_EQ(gCoreHFT[10], reinterpret_cast<void*>(&hostimpl::ASExtensionMgrGetHFT));
  EXPECT_EQ(gASExtraHFT[83], reinterpret_cast<void*>(&hostimpl::ASCabMunge));
  EXPECT_EQ(gAcroSupportHFT[103], reinterpret_cast<void*>(&hostimpl::HFTGetVersion));
}

}  // namespace

namespace {

// A table the host did not hand over raises when called through, instead of crashing.
TEST_F(Frames, CallingThroughAMissingTableRaises) {
  HFT saved = gASExtraHFT;
  gASExtraHFT = nullptr;
  ASErrorCode caught = 0;
  DURING
    ASCabNew();
  HANDLER
    caught = ERRORCODE;
  END_HANDLER
  gASExtraHFT = saved;
  EXPECT_EQ(caught, genErrNotImplemented);
  ASCab cab = ASCabNew();
  EXPECT_NE(cab, nullptr);
  ASCabDestroy(cab);
}

}  // namespace
