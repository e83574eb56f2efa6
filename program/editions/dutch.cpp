// Builds with the Dutch edition.
#include "program/editions/edition_texts.h"

namespace program {

const EditionTexts& editionTexts() { return dutchTexts(); }

}  // namespace program
