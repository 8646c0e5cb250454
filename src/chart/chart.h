// Chart display: the scale and price pane, the volume pane and data line, the indicators.
#pragma once

#include <cstdint>

// ---- scale and price pane (price_pane.cpp) ------------------------------------------------
extern int32_t price_hi, price_lo, vol_hi;
extern int16_t price_step;

void set_scale();
int16_t price_to_y(float price);
void draw_price_pane();

// ---- volume pane and data line (volume_pane.cpp) ------------------------------------------
int16_t vol_to_y(float v);
void draw_volume_pane();
void draw_data_line();

// ---- moving averages (averages.cpp) -------------------------------------------------------
void draw_averages();

// ---- RCI (rci.cpp) ------------------------------------------------------------------------
void calc_rci(int16_t n);
int16_t rci_to_y(float v);
void draw_rci();
