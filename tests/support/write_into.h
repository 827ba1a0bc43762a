// The plug-in's rules and readouts append to a text being written. A test that wants one's text
// alone writes it into a buffer of its own, from the buffer's start, as a composer does with
// the first piece of a text.
#pragma once

#include <utility>

#include "text/text_writer.h"

namespace tarvesk::test {

// Runs rule with a TextWriter that starts an empty text in target, and gives what it returns.
template <typename Result, typename... Parameters, typename... Arguments>
Result WriteInto(TextBuffer& target, Result (*rule)(TextWriter&, Parameters...),
                 Arguments&&... arguments) {
  TextWriter writer(target);
  return rule(writer, std::forward<Arguments>(arguments)...);
}

}  // namespace tarvesk::test
