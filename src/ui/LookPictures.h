#pragma once

#include <QImage>
#include <QList>

#include <algorithm>
#include <utility>

// A widget's pictures of itself, one for each look it has shown lately, and the looks it has
// shown without one. A look is everything that decides the widget's pixels (TLook: its text
// or state, and its TWidgetLook), so a widget that takes another look (another palette, an
// enabled state, a font) is given another picture, and finds its pictures again when it
// comes back to the looks they show: nothing has to drop them by hand.
//
// A look gets its picture the second time it is shown (ShownBefore): a text shown once only
// (a clock's) costs nothing but its plain painting, and one shown before is likely to come
// back. Past MaxPictures, the picture shown longest ago goes.
template <typename TLook> class TLookPictures {
public:
    TLookPictures(qsizetype MaxPictures, qsizetype MaxSeen)
        : FMaxPictures(MaxPictures), FMaxSeen(MaxSeen) {}

    // The picture of Look, if there is one; it is then the one shown last.
    const QImage* Find(const TLook& Look) {
        const auto found = std::find_if(FPictures.begin(), FPictures.end(),
                                        [&](const auto& Kept) { return Kept.first == Look; });
        if (found == FPictures.end()) {
            return nullptr;
        }
        std::rotate(found, found + 1, FPictures.end());
        return &FPictures.back().second;
    }

    // Whether Look was shown before, without a picture; if not, it is remembered as shown,
    // when there is room for any (MaxSeen above 0).
    bool ShownBefore(const TLook& Look) {
        if (FSeen.contains(Look)) {
            return true;
        }
        if (FMaxSeen <= 0) {
            return false;
        }
        if (FSeen.size() >= FMaxSeen) {
            FSeen.removeFirst();
        }
        FSeen.append(Look);
        return false;
    }

    // Keeps Picture for Look, in the place of the one shown longest ago past the limit.
    const QImage& Keep(const TLook& Look, QImage Picture) {
        FSeen.removeOne(Look);
        if (FPictures.size() >= FMaxPictures) {
            FPictures.removeFirst();
        }
        FPictures.append({Look, std::move(Picture)});
        return FPictures.back().second;
    }

    qsizetype Count() const { return FPictures.size(); }

private:
    qsizetype FMaxPictures;
    qsizetype FMaxSeen;
    QList<std::pair<TLook, QImage>> FPictures;
    QList<TLook> FSeen;
};
