// What the parameter panels need of the live displays.
#pragma once

// Shows the DATAP displays and the chart that belong to the selected SOURCE.
void UpdateSourceView();
