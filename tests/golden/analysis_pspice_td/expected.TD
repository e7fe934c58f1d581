AMP TRANSIENT AND DC ANALYSIS

.WIDTH OUT=80
.OPTIONS LIMPTS=5000 ITL5=50000 GMIN=1E-12 RELTOL=0.001 VNTOL=1E-6
* SPICE Program does not graph Energy, Power or User functions.
.PRINT TRAN  V(3)  V(2,3) 
* Not a Component thru nodes: 1/0. Cannot .PRINT TRAN I(Source).
.TEMP 0 25 50 75 100 
.TRAN  1E-008  1E-6 0
* Cannot Find component thru nodes:1/0/I to .PRINT DC I(source) 
* No Input Variables were specified for .DC card
.END
