// Chart display: the scale and price pane, the volume pane and data line, the indicators.
#pragma once

#include <cstdint>

// ---- scale and price pane (price_pane.cpp) ------------------------------------------------
extern int32_t price_hi, price_lo, vol_hi;
extern int16_t price_step;

void set_scale();
int16_t price_to_y(float price);
void draw_price_pane();

// A pane row from its exact value: truncated toward zero, held to the 16-bit range (a line to
// a point far outside the pane then runs off the screen); not-a-number gives row 0.
int16_t truncate_row(long double y);

// ---- volume pane and data line (volume_pane.cpp) ------------------------------------------
int16_t vol_to_y(float v);
void draw_volume_pane();
void draw_data_line();

// ---- moving averages (averages.cpp) -------------------------------------------------------
void draw_averages();
// avg_buf (bar_count entries) gets the line of period n: the mean of the n closes ending at
// each bar, 0 before the first full window.
void fill_averages(float *avg_buf, int16_t n);

// ---- RCI (rci.cpp) ------------------------------------------------------------------------
extern float *idx; // MAXDATA values: the RCI series of the line being drawn (calc_rci)

// idx for the run; "error : can't alloc [idx] area." and exit code 1.
void alloc_rci_area();
void free_rci_area();
void calc_rci(int16_t n);
int16_t rci_to_y(float v);
void draw_rci();
