#include "SmallFileProblem.h"

#include <cerrno>
#include <cstring>

std::string TSmallFileProblem::Say(const std::string& What, const std::string& File,
                                   const TSmallFile::TResult& Result) {
    if (Result.Outcome == TSmallFile::TOutcome::Missing) {
        return "cannot read " + What + " " + File + ": " + std::strerror(ENOENT);
    }
    // The kinds and sizes it refuses read on from the name; a system error follows a colon.
    if (Result.Problem.starts_with("is ") || Result.Problem.starts_with("changed ")) {
        return What + " " + File + " " + Result.Problem;
    }
    return "cannot read " + What + " " + File + ": " + Result.Problem;
}
