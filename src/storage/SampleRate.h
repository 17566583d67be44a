#pragma once
// The text of L_Fdiscr: the sampling frequency that the recording settings give. It is
// only displayed; nothing sends it to the sensor or writes it into a file.

#include <QString>

// `source` is the index of CB_SourseEvent (0 internal generator, 1 external SYNC),
// `divider` the value of SE_DivX2 and `fdText` the text of E_Fd (used for source 1).
// "Частота дискретизации: 10000.000 Гц" for source 0 and divider 0; "Частота
// дискретизации: ???" when the SYNC frequency does not parse.
QString SampleRateText(int source, int divider, const QString& fdText);

// E_Fd and L_Fd are shown exactly while the SYNC source is selected.
inline bool SyncFrequencyVisible(int source) { return source == 1; }
