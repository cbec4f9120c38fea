#pragma once

#include "zuqtbase_global.h"

#include <QString>

namespace zuqtbase {

// The content of a script string literal holding text, good between single or double quotes:
// backslash, both quotes, line feed, carriage return and tab, the line and paragraph separators
// (U+2028, U+2029) and every other control character (C0, DEL, C1) are written as escapes, and
// "<" as "\u003C", so the literal can also stand inside an HTML script element ("</script>",
// "<!--"). Evaluating the quoted literal gives text back unchanged.
ZUQTBASE_EXPORT QString jsStringLiteral(const QString &text);

} // namespace zuqtbase
