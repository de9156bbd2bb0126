#pragma once

namespace kv {

// The program: from process start to the end of the message loop.
int RunKalvaro(int argc, char** argv);

}  // namespace kv
