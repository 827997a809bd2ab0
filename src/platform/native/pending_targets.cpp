// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
