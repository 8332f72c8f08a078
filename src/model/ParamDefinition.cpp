/*
 * Picks the Japanese or English label by interface language.
 */
#include "model/ParamDefinition.h"

#include "platform/UiLanguage.h"

const char* SParamDefinition::Label() const {
    return platform::IsJapaneseUi() ? labelJapanese : labelEnglish;
}
