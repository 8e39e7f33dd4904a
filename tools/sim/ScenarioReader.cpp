#include "ScenarioReader.h"

namespace {

// A few hundred lines of a scenario a read; a longer line is read on in more blocks.
constexpr qsizetype BlockSize = 16 * 1024;

} // namespace

TScenarioReader::TScenarioReader(TByteInput& Input, const TCp1251& CodePage)
    : FInput(Input), FCodePage(CodePage) {}

bool TScenarioReader::Next(TScenarioLine& Out) {
    QByteArray text;
    while (FError.isEmpty() && ReadLine(text)) {
        const QByteArray line = text.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        QString problem;
        auto parsed = TScenarioLine::Parse(line, FCodePage, problem);
        if (!parsed) {
            FError = QStringLiteral("line %1: %2").arg(FLineNumber).arg(problem);
            return false;
        }
        Out = std::move(*parsed);
        return true;
    }
    return false;
}

bool TScenarioReader::ReadLine(QByteArray& Line) {
    for (;;) {
        const qsizetype newline = FBuffer.indexOf('\n', FStart);
        const qsizetype length = (newline >= 0 ? newline : FBuffer.size()) - FStart;
        if (length > MAX_LINE) {
            FError =
                QStringLiteral("line %1: longer than %2 bytes").arg(FLineNumber + 1).arg(MAX_LINE);
            return false;
        }
        if (newline >= 0 || (FEnded && length > 0)) {
            Line = FBuffer.mid(FStart, length);
            FStart += length + (newline >= 0 ? 1 : 0);
            ++FLineNumber;
            return true;
        }
        if (FEnded || FInputFailed) {
            return false;
        }
        FBuffer.remove(0, FStart);
        FStart = 0;
        const qsizetype kept = FBuffer.size();
        FBuffer.resize(kept + BlockSize);
        const std::ptrdiff_t count =
            FInput.Read(reinterpret_cast<std::uint8_t*>(FBuffer.data()) + kept, BlockSize);
        FBuffer.resize(kept + std::max<std::ptrdiff_t>(count, 0));
        FInputFailed = count < 0;
        FEnded = count == 0;
    }
}
