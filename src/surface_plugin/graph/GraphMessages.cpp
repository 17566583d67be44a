/*
 * Holds the message texts GraphMsgText indexes: a caption, then the vertex and quad array
 * failures.
 */
#include "surface_plugin/graph/GraphMessages.h"

const QString GraphMsgText[GraphMsgTextCount] = {
    QStringLiteral("Ошибка памяти"),
    QStringLiteral("Ошибка, недостаточно памяти для создания массива VertexM"),
    QStringLiteral("Ошибка, недостаточно памяти для создания массива FaceM"),
};
