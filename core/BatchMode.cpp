#include "core/BatchMode.h"

namespace zembrot {

std::string_view BatchModeText(BatchMode mode) {
    switch (mode) {
    case 1:
        return "<Save>";
    case 2:
        return "<Save and Execute>";
    default:
        return "<Execute>";
    }
}

} // namespace zembrot
