// The frame table of each of the seven programs: the block form it holds,
// when it hides the function-key line, its rights check and the sections of
// its text resource. The drivers hand their table to ProgramFrame; their
// entry tests and own error cases are the frame's hooks.
#pragma once

#include "utilities/frame.h"

namespace orv {

inline FrameTable keld_frame() {
  return {"KELD", BlockForm::kShort, KeyLineHiding::kBeforeArming, RightsCheck::kAlways,
          {"MESS", "DMEN", "DBG1", "DBP1", "DBCC"}};
}
inline FrameTable farn_frame() {
  return {"FARN", BlockForm::kShort, KeyLineHiding::kNotHidden, RightsCheck::kAlways, {"MESS", "HEAD", "DET", "P40"}};
}
inline FrameTable tovy_frame() {
  return {"TOVY", BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS"}};
}
inline FrameTable grax_frame() {
  return {"GRAX", BlockForm::kShort, KeyLineHiding::kAfterArming, RightsCheck::kAlways,
          {"MESS", "DSPC", "DTRA", "DPAY", "DTIM"}};
}
inline FrameTable hulv_frame() {
  return {"HULV", BlockForm::kShort, KeyLineHiding::kAfterArming, RightsCheck::kAlways, {"MESS", "DSPC", "DPAY"}};
}
inline FrameTable jeba_frame() {
  return {"JEBA", BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kWhenNoTransaction, {"MESS"}};
}
inline FrameTable winq_frame() {
  return {"WINQ", BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS", "DBOT", "DTOP", "DMID"}};
}

}  // namespace orv
