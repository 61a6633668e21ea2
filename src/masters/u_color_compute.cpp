/*
 * Supplies the default colours and height, and builds the update that stores a user's set.
 */
#include "masters/u_color_compute.h"

namespace tandoril::masters {

UserColors defaultUserColors() {
    return {{colorNumber(0, 0, 128), colorNumber(124, 202, 194), colorNumber(0, 0, 0),
             colorNumber(241, 244, 245), colorNumber(0, 0, 128), colorNumber(241, 244, 245),
             colorNumber(200, 244, 245)},
            -16};
}

sql::Statement userColorsUpdate(const QString& user, const UserColors& colors) {
    sql::Statement update;
    update.text = QStringLiteral("UPDATE zep_acc1 SET ");
    for (std::size_t i = 0; i < colors.colors.size(); ++i) {
        // Index 0 names varc01 and index 6 varc07. Each placeholder is added together with its
        // value, which keeps the parameters in the order of the text; the user comes last.
        update.text += QStringLiteral("varc0%1=?, ").arg(i + 1);
        update.params << QString::number(colors.colors[i]);
    }
    update.text += QStringLiteral("varL01=? WHERE codigo=?");
    update.params << QString::number(colors.fontHeight) << user;
    return update;
}

} // namespace tandoril::masters
