/*
 * Holds two independent pointers, neither owned: the platform's input, with a null twin behind it,
 * and the sink, which may be null.
 */
#include "engine/os/text_input.h"

namespace zint::os {
namespace {
NullTextInput null_input;
TextInput* installed = nullptr;
TextSink* sink = nullptr;
}  // namespace

TextInput& text_input() { return installed ? *installed : null_input; }
void install_text_input(TextInput* input) { installed = input; }
TextSink* text_sink() { return sink; }
void set_text_sink(TextSink* s) { sink = s; }

}  // namespace zint::os
