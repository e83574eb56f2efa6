// Builds with the English edition.
#include "program/editions/edition_texts.h"

namespace program {

const EditionTexts& editionTexts() { return englishTexts(); }

}  // namespace program
