/*
 * Copies a text by letting a temporary TextWriter bound and terminate it.
 */
#include "text/text_buffer.h"

#include "text/text_writer.h"

namespace tarvesk {

void CopyText(TextBuffer& target, const char* source) { TextWriter(target).PutText(source); }

}  // namespace tarvesk
