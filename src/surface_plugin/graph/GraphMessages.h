#pragma once
// Texts of the messages the surface graph shows.

#include <QString>

inline constexpr int GraphMsgTextCount = 3;
// 0: caption of the memory messages; 1, 2: the vertex and quad arrays could not grow.
extern const QString GraphMsgText[GraphMsgTextCount];
