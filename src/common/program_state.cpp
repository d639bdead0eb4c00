#include "common/program_state.h"

namespace kolv {
namespace {

ProgramState state;

}  // namespace

ProgramState& Program() { return state; }

}  // namespace kolv
