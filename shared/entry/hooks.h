// The two hook procedures of the input routines: SPINPUT, SPDATE and SPOPTWIN
// call DYMEMO for F11 and A for F12 and then drop the key. Both take no
// parameters and have no effect; they hold the place where a site's memo and
// F12 routines were linked in.
#pragma once

namespace orv {

inline void DYMEMO() {}
inline void A() {}

}  // namespace orv
